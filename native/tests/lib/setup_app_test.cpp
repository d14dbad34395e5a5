/*
 * Starts a headless application with setup_app as its set-up hook and checks what the hook leaves
 * behind: a first window, the menu with a working handler, and a launch link taken up. The hook
 * runs inside start, so launch arguments and planned failures have to be in place before that
 * call. The link and window states are shared with the tests, which read them after the hook has
 * changed them. The last test adds the command dispatcher and calls the window commands as pages
 * would.
 */
#include <gtest/gtest.h>

#include <memory>

#include "lib/app_menu.h"
#include "lib/dispatch_command.h"
#include "lib/setup_app.h"
#include "links/link_state.h"
#include "shell/headless/headless_app.h"
#include "windows/app_windows.h"
#include "windows/windows_state.h"

namespace vell {
namespace {

// The two states come first because the builder in the last member takes them; both must be
// managed before the hook runs.
struct SetupApp {
    std::shared_ptr<LinkState> links = std::make_shared<LinkState>();
    std::shared_ptr<WindowsState> state = std::make_shared<WindowsState>();
    shell::testing::HeadlessApp headless{
        shell::Builder().manage(links).manage(state).setup(setup_app)};

    // The error code version of remove_all is used so that a failed clean-up cannot throw from the
    // destructor.
    ~SetupApp() {
        std::error_code ignored;
        std::filesystem::remove_all(headless.backend().config_root().parent_path(), ignored);
    }
};

TEST(SetupApp, OpensTheFirstWindowAndInstallsTheMenuWithItsHandler) {
    SetupApp setup;
    ASSERT_TRUE(setup.headless.start());
    auto& backend = setup.headless.backend();
    EXPECT_EQ(backend.window_labels(), (std::vector<std::string>{"vell-1"}));
    ASSERT_TRUE(backend.installed_menu());
    // Only the number of submenus is compared; a menu of the same size with other items would pass
    // here.
    EXPECT_EQ(backend.installed_menu()->items.size(), app_menu().items.size());
    // The handler is registered: the menu's New Window opens a second window.
    backend.send_menu_event("new-window");
    EXPECT_EQ(backend.window_labels(), (std::vector<std::string>{"vell-1", "vell-2"}));
    // Items of both sorts are tried: new-window acts in the shell and settings is passed on to a
    // page.
    backend.send_menu_event("settings");
    ASSERT_FALSE(backend.emitted().empty());
    // The last event is read, as other events may have been emitted before it.
    EXPECT_EQ(backend.emitted().back().event, "menu");
    EXPECT_EQ(backend.emitted().back().payload, shell::Json("settings"));
}

TEST(SetupApp, TakesUpTheLaunchLink) {
    SetupApp setup;
    // Set before start, because the hook reads the launch arguments while it runs.
    setup.headless.backend().arguments() = {"vell://tag/design"};
    ASSERT_TRUE(setup.headless.start());
    EXPECT_TRUE(setup.links->pending);
}

// A failure in the hook becomes the failure of start, with the backend's reason kept in the text.
TEST(SetupApp, FailsWhenNotEvenAFirstWindowCanBeBuilt) {
    SetupApp setup;
    setup.headless.backend().fail_next_create = [](const shell::WindowConfig&) -> shell::Unit {
        return shell::fail("no display");
    };
    auto started = setup.headless.start();
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("no display"), std::string::npos) << started.error();
    // The window is opened before the menu is installed, so a failure there leaves no menu behind.
    EXPECT_FALSE(setup.headless.backend().installed_menu());
}

// The window commands as the page calls them in the windows that the set-up opened.
TEST(SetupApp, WindowCommandsAnswerThePages) {
    // Built by hand, since SetupApp registers no command handler and every command here needs one.
    auto links = std::make_shared<LinkState>();
    auto state = std::make_shared<WindowsState>();
    shell::testing::HeadlessApp headless{
        shell::Builder().manage(links).manage(state).invoke_handler(dispatch_command).setup(setup_app)};
    ASSERT_TRUE(headless.start());
    using Answer = std::pair<bool, shell::Json>;
    // Commands without a result succeed with JSON null; a refusal would have false in front.
    const Answer null_answer{true, nullptr};
    EXPECT_EQ(headless.call("vell-1", "window_is_lead"), (Answer{true, true}));
    EXPECT_EQ(headless.call("vell-1", "window_open", shell::Json{{"thread", nullptr}}), null_answer);
    // Leaving the argument out means the same as giving null: a window without a thread.
    EXPECT_EQ(headless.call("vell-1", "window_open"), null_answer);
    EXPECT_EQ(headless.backend().window_labels(), (std::vector<std::string>{"vell-1", "vell-2", "vell-3"}));
    EXPECT_EQ(headless.call("vell-2", "window_is_lead"), (Answer{true, false}));
    EXPECT_EQ(headless.call("vell-2", "window_thread", shell::Json{{"thread", "t-1"}}), null_answer);
    // Entries stand in opening order, so index 1 is vell-2.
    EXPECT_EQ(state->layout.open.at(1).thread, "t-1");
    // No window with this label was opened, so there is no layout entry to change, yet the call
    // still succeeds.
    EXPECT_EQ(headless.call("page-example.com", "window_thread", shell::Json{{"thread", "t-2"}}), null_answer);
    // A call without a thread clears the one set before, so "t-1" is gone afterwards.
    EXPECT_EQ(headless.call("vell-2", "window_thread"), null_answer);
    EXPECT_EQ(state->layout.open.at(1).thread, std::nullopt);
    EXPECT_EQ(headless.call("vell-1", "app_focused"), (Answer{true, true}));
    // The question is asked from vell-1 both times, yet the answer follows vell-3: it is about the
    // whole application, not the calling window.
    headless.backend().record("vell-3")->focused = false;
    EXPECT_EQ(headless.call("vell-1", "app_focused"), (Answer{true, false}));
    auto refused = headless.call("vell-1", "window_thread", shell::Json{{"thread", 5}});
    EXPECT_FALSE(refused.first);
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the JSON library's wording after it open.
    EXPECT_EQ(refused.second.get<std::string>().rfind("invalid args `thread` for command `window_thread`: ", 0), 0u)
        << refused.second;
    std::error_code ignored;
    std::filesystem::remove_all(headless.backend().config_root().parent_path(), ignored);
}

}  // namespace
}  // namespace vell
