// Page windows on the headless backend: the refused addresses, one window per site, and the
// page's document title.
#include <gtest/gtest.h>

#include <filesystem>

#include "pages/page_windows.h"
#include "shell/headless/headless_app.h"

namespace {

// Drives `page_open` against a headless app and then reads back the window records that its
// backend keeps. A test goes through `open`, which passes the address on and runs the posted work,
// and then checks the answer, the window labels or one record. The label made from the host is the
// key throughout: it finds the window's record, decides whether a second address reuses a window,
// and names the caller when a command is tried.
class PageOpen : public ::testing::Test {
protected:
    shell::testing::HeadlessApp headless;

    // The folder above the config root goes too, so nothing stays on disk. The error code overload
    // keeps a failed removal from throwing.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(backend().config_root().parent_path(), ignored);
    }
    shell::HeadlessBackend& backend() { return headless.backend(); }

    // The posted work runs before this returns, so the caller sees windows in their settled state.
    shell::Result<shell::Json> open(const std::string& url) {
        auto answer = vell::page_open(headless.app(), url);
        backend().run_posted();
        return answer;
    }
    std::vector<std::string> labels() { return backend().window_labels(); }
};

TEST_F(PageOpen, ABrandNewSiteGetsItsOwnWindow) {
    ASSERT_EQ(open("  https://www.Portal.Example.org/news?id=1  "), shell::Json(nullptr));
    const auto* window = backend().record("page-portal_example_org");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->config.url, "https://www.portal.example.org/news?id=1");
    EXPECT_EQ(window->config.title, "portal.example.org");
    EXPECT_EQ(window->config.inner_size, (shell::LogicalSize{560, 780}));
    EXPECT_EQ(window->config.min_inner_size, (shell::LogicalSize{380, 480}));
    EXPECT_FALSE(window->config.position);
}

TEST_F(PageOpen, AnotherPageOfTheSiteReusesItsWindowAndBringsItForward) {
    ASSERT_TRUE(open("https://www.portal.example.org/a"));
    shell::WindowConfig other;
    other.label = "vell-1";
    ASSERT_TRUE(headless.app().build_window(other));
    // This reference is used again after the second `open`, which works because the window and its
    // record are kept.
    auto& page = *backend().record("page-portal_example_org");
    // Each flag starts opposite to what is expected later, so an untouched window would fail.
    page.minimized = true;
    page.visible = false;
    page.focused = false;
    backend().record("vell-1")->focused = true;

    ASSERT_TRUE(open("https://PORTAL.example.org/b"));
    EXPECT_EQ(labels(), (std::vector<std::string>{"page-portal_example_org", "vell-1"}));
    EXPECT_EQ(page.url, "https://portal.example.org/b");
    EXPECT_FALSE(page.minimized);
    EXPECT_TRUE(page.visible);
    EXPECT_TRUE(page.focused);
}

TEST_F(PageOpen, APortPlaysNoPartInTheLabel) {
    ASSERT_TRUE(open("https://10.0.0.5:8443/status"));
    EXPECT_EQ(labels(), std::vector<std::string>{"page-10_0_0_5"});
}

TEST_F(PageOpen, ACapitalSchemeOpens) {
    ASSERT_TRUE(open("HTTPS://portal.example.org/"));
    EXPECT_EQ(labels(), std::vector<std::string>{"page-portal_example_org"});
}

struct RefusedCase {
    const char* url;
    const char* error;
};

TEST_F(PageOpen, RefusedAddressesAnswerWhyAndOpenNothing) {
    // Blank input is trimmed to nothing and so fails like an address without a scheme.
    const RefusedCase cases[] = {
        {"http://portal.example.org/", "only https pages open in a window"},
        {"mailto:someone@portal.example.org", "only https pages open in a window"},
        {"portal.example.org", "relative URL without a base"},
        {"   ", "relative URL without a base"},
        {"https://", "empty host"},
        {"https://portal.example.org:70000/", "port out of range"},
    };
    for (const auto& [url, error] : cases) {
        EXPECT_EQ(open(url), shell::Result<shell::Json>(std::unexpected(std::string(error)))) << url;
    }
    // One look after the loop is enough, since a window opened by any case would still be listed.
    EXPECT_TRUE(labels().empty());
}

TEST_F(PageOpen, TheDocumentTitleReplacesTheWindowTitleUnlessBlank) {
    ASSERT_TRUE(open("https://portal.example.org/"));
    auto& page = *backend().record("page-portal_example_org");
    // Calling an empty `std::function` throws, so the test stops here if no callback was set.
    ASSERT_TRUE(page.config.on_document_title_changed);
    page.config.on_document_title_changed(" \t ");
    EXPECT_EQ(page.title, "portal.example.org");
    page.config.on_document_title_changed("  Portal news  ");
    // Trimming serves only to detect a blank title; a title with text keeps its outer spaces.
    EXPECT_EQ(page.title, "  Portal news  ");
    page.config.on_document_title_changed("");
    EXPECT_EQ(page.title, "  Portal news  ");
}

TEST_F(PageOpen, APageWindowMayCallNoCommand) {
    ASSERT_TRUE(open("https://portal.example.org/"));
    // The call carries the page's own label and origin, as its script would.
    const auto [ok, value] =
        headless.call("page-portal_example_org", "page_hosts", shell::Json::object(), "https://portal.example.org");
    EXPECT_FALSE(ok);
    EXPECT_EQ(value, "Command page_hosts not allowed by ACL");
}

}  // namespace
