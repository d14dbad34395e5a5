/*
 * Sends menu items through on_menu_event on a headless application and checks which window
 * receives the "menu" event, which windows exist afterwards and which one has the focus. MenuApp
 * joins the two places where a window is known: the backend's records, which hold focus, and the
 * shared layout, which lists app windows in opening order. Each case opens its windows, sets the
 * focus and only then sends the item, because the choice of target depends on both.
 */
#include <gtest/gtest.h>

#include <memory>

#include "lib/menu_event.h"
#include "shell/headless/headless_app.h"
#include "windows/app_windows.h"
#include "windows/windows_state.h"

namespace vell {
namespace {

// A fresh application per case: app windows get layout entries, page windows do not.
struct MenuApp {
    // Shared with the application, so a test can fill the layout that the handler reads. It has to
    // stay above headless, whose initialiser uses it.
    std::shared_ptr<WindowsState> state = std::make_shared<WindowsState>();
    shell::testing::HeadlessApp headless{shell::Builder().manage(state)};

    // Runs before the members are destroyed, so the backend can still be asked for its directory.
    // The error code keeps a failed removal from throwing out of a destructor.
    ~MenuApp() {
        std::error_code ignored;
        std::filesystem::remove_all(backend().config_root().parent_path(), ignored);
    }
    shell::AppHandle& app() { return headless.app(); }
    shell::HeadlessBackend& backend() { return headless.backend(); }

    // The assertion inside needs a function returning void, and a failure leaves only this
    // function, not the calling test.
    void open(const std::vector<std::string>& labels) {
        for (const auto& label : labels) {
            shell::WindowConfig config;
            config.label = label;
            ASSERT_TRUE(app().build_window(config));
            if (!is_page_window_label(label)) state->layout.open.push_back(Saved{.label = label});
        }
    }
    // Writes every record, so at most one window is left focused. An empty label matches no window
    // and clears the focus everywhere.
    void focus(const std::string& label) {
        for (auto& [other, window] : backend().records()) window.focused = other == label;
    }
    std::vector<std::string> menu_events() {
        std::vector<std::string> seen;
        // dump renders the payload as JSON, so a string keeps its quotes: the item settings sent
        // to vell-2 is listed as vell-2 "settings".
        for (const auto& event : backend().emitted())
            if (event.event == "menu") seen.push_back(event.label + " " + event.payload.dump());
        return seen;
    }
    std::string focused() {
        for (const auto& [label, window] : backend().records())
            if (window.focused) return label;
        return "";
    }
};

struct TargetCase {
    const char* name;
    std::vector<std::string> windows;  // app windows in opening order, page windows by their prefix
    std::string focused;               // "" when none
    std::string id;
    std::vector<std::string> events;   // "menu" events as "label payload"
    // Compared in order with the backend's labels, so a window opened by the item comes last.
    std::vector<std::string> live_after;
    std::string focused_after;
};

TEST(MenuEvent, WhichWindowAnItemReaches) {
    const std::vector<TargetCase> cases = {
        {"focused app window", {"vell-1", "vell-2"}, "vell-2", "settings", {"vell-2 \"settings\""}, {"vell-1", "vell-2"}, "vell-2"},
        {"no focus: the lead, focused first", {"vell-1", "vell-2"}, "", "settings", {"vell-1 \"settings\""},
         {"vell-1", "vell-2"}, "vell-1"},
        {"a focused page window does not count", {"vell-1", "vell-2", "page-example.com"}, "page-example.com",
         "record", {"vell-1 \"record\""}, {"vell-1", "vell-2", "page-example.com"}, "vell-1"},
        {"settings tab ids pass through", {"vell-1"}, "vell-1", "settings:agents", {"vell-1 \"settings:agents\""},
         {"vell-1"}, "vell-1"},
        {"new window from the focused one", {"vell-1"}, "vell-1", "new-window", {}, {"vell-1", "vell-2"}, "vell-2"},
        {"new window with none focused focuses the lead first", {"vell-1", "vell-2"}, "", "new-window", {},
         {"vell-1", "vell-2", "vell-3"}, "vell-3"},
        {"no app window: a window opens instead", {"page-example.com"}, "page-example.com", "sign-out", {},
         {"page-example.com", "vell-1"}, "vell-1"},
        {"no window at all", {}, "", "new-thread", {}, {"vell-1"}, "vell-1"},
    };
    // Each case gets a new application, because the next free label depends on the windows already
    // open: with vell-1 and vell-2 open, the new one is vell-3.
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuApp menu;
        menu.open(c.windows);
        menu.focus(c.focused);
        on_menu_event(menu.app(), c.id);
        EXPECT_EQ(menu.menu_events(), c.events);
        EXPECT_EQ(menu.backend().window_labels(), c.live_after);
        EXPECT_EQ(menu.focused(), c.focused_after);
    }
}

TEST(MenuEvent, AWindowThatCannotOpenIsSaidInTheLog) {
    MenuApp menu;
    // With no window open, the item has to create one, and this makes that creation fail.
    menu.backend().fail_next_create = [](const shell::WindowConfig&) -> shell::Unit { return shell::fail("no display"); };
    ::testing::internal::CaptureStderr();
    on_menu_event(menu.app(), "settings");
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Both the item's id and the backend's own reason have to reach the log, since the handler has
    // no caller to report to.
    EXPECT_NE(log.find("the menu item settings found no window, and none could be opened"), std::string::npos) << log;
    EXPECT_NE(log.find("no display"), std::string::npos) << log;
    EXPECT_TRUE(menu.backend().window_labels().empty());
}

}  // namespace
}  // namespace vell
