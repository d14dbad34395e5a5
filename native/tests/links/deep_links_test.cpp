// Deep links on the headless backend: the pending link, the window brought forward and the
// "app-link" event.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>

#include "build_settings.h"
#include "links/deep_links.h"
#include "links/link_commands.h"
#include "links/link_state.h"
#include "shell/headless/headless_app.h"
#include "windows/windows_state.h"

namespace {

using vell::LinkState;
using vell::WindowsState;

// A test first calls start, then deliver for links that arrive later, and reads the outcome in two
// places: link_take for the pending link and app_link_receivers for the windows that were told.
class DeepLinks : public ::testing::Test {
protected:
    std::shared_ptr<LinkState> links = std::make_shared<LinkState>();
    std::shared_ptr<WindowsState> windows = std::make_shared<WindowsState>();
    // Created in start, since the windows and arguments differ by test and one test starts several
    // applications in turn.
    std::unique_ptr<shell::testing::HeadlessApp> headless;

    // The application with the given launch arguments and app windows (the first one leads);
    // `setup_deep_links` runs in the set-up hook, as the program's does.
    void start(std::vector<std::string> arguments, std::vector<std::string> app_windows = {"vell-1"},
               std::vector<std::string> page_windows = {}) {
        // A second call replaces the application, while links and windows belong to the fixture
        // and carry their contents over.
        headless = std::make_unique<shell::testing::HeadlessApp>(
            shell::Builder().manage(links).manage(windows).setup([](shell::AppHandle& app) -> shell::Unit {
                vell::setup_deep_links(app);
                return {};
            }));
        // Arguments and windows are in place before start, because the set-up hook looks for a
        // launch link and for a window to give it to.
        backend().arguments() = std::move(arguments);
        for (const auto& label : app_windows) {
            add_window(label);
            // The order of this list decides which window leads. Page windows get no entry.
            windows->layout.open.push_back(vell::Saved{.label = label});
        }
        for (const auto& label : page_windows) {
            add_window(label);
            backend().record(label)->focused = true;  // page windows never count as focused
        }
        ASSERT_TRUE(headless->start());
        // Runs the work that was queued on the loop, so that a test sees the finished result as
        // soon as this returns.
        backend().run_posted();
    }
    void TearDown() override {
        // Empty when a test never called start.
        if (headless) {
            std::error_code ignored;
            std::filesystem::remove_all(backend().config_root().parent_path(), ignored);
        }
    }

    shell::HeadlessBackend& backend() { return headless->backend(); }
    void add_window(const std::string& label) {
        shell::WindowConfig config;
        config.label = label;
        config.focused = false;
        ASSERT_TRUE(headless->app().build_window(config));
        // Cleared once more after building, so that a focused app window in a test is the result
        // of the link handling or of the test itself.
        backend().record(label)->focused = false;
    }
    // Sends one URL by the same route as the system would, then runs what it queued.
    void deliver(const std::string& url) {
        backend().send_open_url(url);
        backend().run_posted();
    }
    std::vector<std::string> app_link_receivers() {
        std::vector<std::string> labels;
        for (const auto& event : backend().emitted())
            if (event.event == "app-link") {
                // The event carries no link. It only tells a page to fetch the pending one, which
                // is why the tests read the link with link_take.
                EXPECT_TRUE(event.payload.is_null());
                labels.push_back(event.label);
            }
        return labels;
    }
};

TEST_F(DeepLinks, ALaunchLinkReachesTheLeadWindowOnce) {
    // Neither window has the focus, so the link goes to the lead, vell-1, and to no other window.
    start({"VELL://new?title=Hello%20there"}, {"vell-1", "vell-2"});
    EXPECT_EQ(app_link_receivers(), std::vector<std::string>{"vell-1"});
    EXPECT_TRUE(backend().record("vell-1")->focused);
    // Kept exactly as delivered, capitals included.
    EXPECT_EQ(vell::link_take(*links), "VELL://new?title=Hello%20there");
    // Taking the link also empties the state, so a second reader gets nothing.
    EXPECT_EQ(vell::link_take(*links), std::nullopt);
}

TEST_F(DeepLinks, TheFocusedAppWindowIsPreferredToTheLead) {
    start({}, {"vell-1", "vell-2"});
    // Set after start, when no link has been handled yet, so it decides the target of the next
    // one.
    backend().record("vell-2")->focused = true;
    deliver("vell://tag/news");
    EXPECT_EQ(app_link_receivers(), std::vector<std::string>{"vell-2"});
}

TEST_F(DeepLinks, AMinimisedLeadIsRestoredShownAndFocusedFirst) {
    start({}, {"vell-1"});
    auto& lead = *backend().record("vell-1");
    // Both states are set, as each needs its own step to undo: a restored window can still be
    // hidden.
    lead.minimized = true;
    lead.visible = false;
    deliver("https://" + std::string(vell::build::web_domain) + "/t/news");
    EXPECT_FALSE(lead.minimized);
    EXPECT_TRUE(lead.visible);
    EXPECT_TRUE(lead.focused);
    EXPECT_EQ(app_link_receivers(), std::vector<std::string>{"vell-1"});
}

TEST_F(DeepLinks, ALinkInNoAcceptedFormChangesNothing) {
    const std::string domain = vell::build::web_domain;
    // Each link breaks one rule: another scheme, http in place of https, another host, and a
    // language prefix that is not accepted.
    const std::vector<std::string> refused{"mailto:a@b.example", "http://" + domain + "/t/news",
                                           "https://other.example/t/news", "https://" + domain + "/de/t/news"};
    for (const auto& link : refused) {
        // Given as a launch argument, so every link needs an application of its own.
        start({link});
        EXPECT_EQ(vell::link_take(*links), std::nullopt) << link;
        EXPECT_TRUE(app_link_receivers().empty()) << link;
        // The window must not come forward for a link that is then dropped.
        EXPECT_FALSE(backend().record("vell-1")->focused) << link;
    }
}

TEST_F(DeepLinks, ALaunchArgumentThatIsNoUrlIsIgnored) {
    // Ordinary switches and free text arrive in the same list as links and must not make the start
    // fail.
    start({"--automation", "not a link"});
    EXPECT_EQ(vell::link_take(*links), std::nullopt);
    EXPECT_TRUE(app_link_receivers().empty());
    deliver("vell://tag/later");  // the listener is installed all the same
    EXPECT_EQ(vell::link_take(*links), "vell://tag/later");
}

TEST_F(DeepLinks, ADeliveredShareLinkInCapitalsIsKeptAsDelivered) {
    start({});
    std::string domain = vell::build::web_domain;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : domain) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The accepted forms are matched without regard to case, but what is kept is the text as it
    // came, not a lowered copy.
    const std::string link = "HTTPS://" + domain + "/FR/T/News";
    deliver(link);
    EXPECT_EQ(vell::link_take(*links), link);
}

TEST_F(DeepLinks, TheLatestAcceptedLinkIsThePendingOne) {
    start({});
    deliver("vell://tag/first");
    deliver("vell://tag/second");
    // There is one place for a pending link, not a queue: the second replaces the first, even
    // though nobody has read it.
    EXPECT_EQ(vell::link_take(*links), "vell://tag/second");
}

TEST_F(DeepLinks, ADeliveryOfSeveralKeepsItsFirstAcceptedLink) {
    start({});
    // deliver sends a single URL, so the list is handed straight to the listener. The first entry
    // is refused, the second is kept, and the third is never used although it would be accepted.
    vell::on_open_url(headless->app(), shell::Json::array({"https://other.example/", "vell://tag/a", "vell://tag/b"}));
    backend().run_posted();
    EXPECT_EQ(vell::link_take(*links), "vell://tag/a");
}

TEST_F(DeepLinks, AnUnreadableDeliveryIsDropped) {
    start({});
    // The payload has to be an array made up entirely of URLs. A bare string, a number in the list
    // or a text that is no URL makes the whole delivery void, even where its first entry would be
    // accepted alone.
    for (const shell::Json& payload : {shell::Json("vell://tag/a"), shell::Json::array({"vell://tag/a", 7}),
                                       shell::Json::array({"vell://tag/a", "no url at all"})}) {
        vell::on_open_url(headless->app(), payload);
        backend().run_posted();
        EXPECT_EQ(vell::link_take(*links), std::nullopt) << payload.dump();
    }
    EXPECT_TRUE(app_link_receivers().empty());
}

TEST_F(DeepLinks, WithOnlyPageWindowsANewAppWindowOpensWithoutTheEvent) {
    // The page window has the focus and still does not receive the link; an app window is opened
    // for it.
    start({"vell://tag/news"}, {}, {"page-portal_example_org"});
    EXPECT_TRUE(app_link_receivers().empty());
    // Stops the test here when the list is empty, as the next line reads its first entry.
    ASSERT_EQ(windows->layout.open.size(), 1u);
    // The layout entry has to belong to a window that really exists.
    EXPECT_NE(backend().record(windows->layout.open[0].label), nullptr);
    EXPECT_EQ(vell::link_take(*links), "vell://tag/news");  // left for the new window's page
}

}  // namespace
