/*
 * Asks a headless application for window, monitor and webview facts and compares the JSON with
 * values placed in the backend beforehand. Fixture grants the commands, creates two windows
 * directly in the backend and lays out two monitors. The calls come from "vell-1", and an optional
 * label in the arguments picks another window. The remaining tests flip a window's maximised state
 * and try a foreign origin.
 */
#include <gtest/gtest.h>

#include "shell/headless/headless_app.h"

namespace {

using shell::Json;
using shell::testing::HeadlessApp;

// The commands granted by Fixture. One that is missing here would be refused by the access check
// before it reached any window.
const char* const getters[] = {
    "plugin:window|available_monitors", "plugin:window|current_monitor", "plugin:window|primary_monitor",
    "plugin:window|monitor_from_point", "plugin:window|cursor_position", "plugin:window|inner_position",
    "plugin:window|inner_size", "plugin:window|outer_position", "plugin:window|outer_size",
    "plugin:window|scale_factor", "plugin:window|is_focused", "plugin:window|is_minimized",
    "plugin:window|is_maximized", "plugin:window|is_fullscreen", "plugin:window|is_visible",
    "plugin:window|is_decorated", "plugin:window|is_resizable", "plugin:window|is_closable",
    "plugin:window|is_maximizable", "plugin:window|is_minimizable", "plugin:window|is_enabled",
    "plugin:window|is_always_on_top", "plugin:window|title", "plugin:window|theme",
    "plugin:window|get_all_windows", "plugin:window|activity_name", "plugin:window|scene_identifier",
    "plugin:window|internal_toggle_maximize", "plugin:webview|get_all_webviews",
    "plugin:webview|webview_position", "plugin:webview|webview_size"};

struct Fixture {
    std::unique_ptr<HeadlessApp> app;
    Fixture() {
        shell::Context context = shell::testing::test_context();
        for (const char* command : getters) context.grants.commands.insert(command);
        app = std::make_unique<HeadlessApp>(shell::Builder(), context);
        auto& backend = app->backend();
        // The windows are made in the backend itself, without a setup hook or a start of the
        // application.
        for (const char* label : {"vell-1", "vell-2"}) {
            shell::WindowConfig config;
            config.label = label;
            EXPECT_TRUE(backend.create_window(config));
        }
        auto& one = *backend.record("vell-1");
        // Far enough right to lie on the second monitor, whose left edge is at 1920. The position
        // of "vell-2" is left alone, and it counts as being on the first.
        one.outer_position = {2000, 100};
        one.inner_size = {2200, 1520};
        one.scale_factor = 2.0;
        one.title = "Vell";
        // Only the second window is maximised, so the answer shows which of the two was asked.
        backend.record("vell-2")->maximized = true;
        // Side by side: the first covers x from 0 to 1919, the second from 1920 to 5759. The
        // second has no name, which turns into null in the JSON.
        backend.monitor_list() = {shell::Monitor{"Left", {0, 0}, {1920, 1080}, 1.0},
                                  shell::Monitor{std::nullopt, {1920, 0}, {3840, 2160}, 2.0}};
        backend.cursor() = {10, 20};
    }
};

// The monitors from Fixture in the form the commands return; they must be changed together with
// monitor_list there.
const Json left = {{"name", "Left"}, {"position", {{"x", 0}, {"y", 0}}}, {"size", {{"width", 1920}, {"height", 1080}}}, {"scaleFactor", 1.0}};
const Json right = {{"name", nullptr}, {"position", {{"x", 1920}, {"y", 0}}}, {"size", {{"width", 3840}, {"height", 2160}}}, {"scaleFactor", 2.0}};

TEST(WindowGetters, AnswerTheCallingWindowOrTheNamedOne) {
    Fixture f;
    struct Case {
        const char* command;
        Json args;
        bool ok;
        Json answer;
    };
    // Expected for both the inner and the outer position, as the headless window has no frame to
    // set them apart. The same goes for the size below.
    const Json position = {{"x", 2000}, {"y", 100}};
    const Json size = {{"width", 2200}, {"height", 1520}};
    // Without a label the caller is meant, so is_maximized is false for "vell-1" and true once
    // "vell-2" is named. An unknown label or one that is not a string is refused. The point x =
    // 1920 belongs to the right monitor, as a left edge is part of its monitor and a right edge is
    // not. At x = -1 there is no monitor, which is a successful null, while the text "1" as a
    // coordinate is a refusal.
    const Case cases[] = {
        {"plugin:window|outer_position", Json::object(), true, position},
        {"plugin:window|inner_position", Json::object(), true, position},
        {"plugin:window|inner_size", Json::object(), true, size},
        {"plugin:window|outer_size", Json::object(), true, size},
        {"plugin:window|scale_factor", Json::object(), true, 2.0},
        {"plugin:window|title", Json::object(), true, "Vell"},
        {"plugin:window|is_maximized", Json::object(), true, false},
        {"plugin:window|is_maximized", {{"label", "vell-2"}}, true, true},
        {"plugin:window|is_fullscreen", Json::object(), true, false},
        {"plugin:window|is_resizable", Json::object(), true, true},
        {"plugin:window|is_always_on_top", Json::object(), true, false},
        {"plugin:window|theme", Json::object(), true, nullptr},
        {"plugin:window|is_focused", {{"label", "vell-9"}}, false, nullptr},
        {"plugin:window|is_decorated", {{"label", "vell-9"}}, false, nullptr},
        {"plugin:window|title", {{"label", 7}}, false, nullptr},
        {"plugin:window|current_monitor", Json::object(), true, right},
        {"plugin:window|current_monitor", {{"label", "vell-2"}}, true, left},
        {"plugin:window|available_monitors", Json::object(), true, Json::array({left, right})},
        {"plugin:window|primary_monitor", Json::object(), true, left},
        {"plugin:window|monitor_from_point", {{"x", 1920}, {"y", 5}}, true, right},
        {"plugin:window|monitor_from_point", {{"x", -1}, {"y", 5}}, true, nullptr},
        {"plugin:window|monitor_from_point", {{"x", "1"}, {"y", 5}}, false, nullptr},
        {"plugin:window|cursor_position", Json::object(), true, {{"x", 10}, {"y", 20}}},
        {"plugin:window|get_all_windows", Json::object(), true, {"vell-1", "vell-2"}},
        {"plugin:window|activity_name", Json::object(), true, nullptr},
        {"plugin:window|scene_identifier", Json::object(), true, nullptr},
        {"plugin:webview|get_all_webviews", Json::object(), true,
         Json::array({{{"label", "vell-1"}, {"windowLabel", "vell-1"}}, {{"label", "vell-2"}, {"windowLabel", "vell-2"}}})},
        {"plugin:webview|webview_position", Json::object(), true, {{"x", 0}, {"y", 0}}},
        {"plugin:webview|webview_size", Json::object(), true, size},
    };
    for (const auto& c : cases) {
        auto [ok, answer] = f.app->call("vell-1", c.command, c.args);
        EXPECT_EQ(ok, c.ok) << c.command << " " << c.args << " -> " << answer;
        // For a refusal the table holds null and the text is free, as long as there is one.
        if (c.ok) EXPECT_EQ(answer, c.answer) << c.command << " " << c.args;
        else EXPECT_TRUE(answer.is_string() && !answer.get<std::string>().empty()) << c.command;
    }
}

// This command changes the window, so it gets a fixture of its own. Its answer is null, and the
// effect can be seen only in the backend's record.
TEST(WindowGetters, ToggleMaximizeFlipsTheWindow) {
    Fixture f;
    EXPECT_EQ(f.app->call("vell-1", "plugin:window|internal_toggle_maximize"), (std::pair<bool, Json>{true, nullptr}));
    EXPECT_TRUE(f.app->backend().record("vell-1")->maximized);
    f.app->call("vell-1", "plugin:window|internal_toggle_maximize");
    EXPECT_FALSE(f.app->backend().record("vell-1")->maximized);
}

TEST(WindowGetters, AnotherOriginIsRefused) {
    Fixture f;
    // Fixture grants this command, so the refusal comes from the origin and not from a missing
    // grant.
    auto [ok, answer] = f.app->call("vell-1", "plugin:window|inner_size", Json::object(), "https://evil.example");
    EXPECT_FALSE(ok);
    EXPECT_EQ(answer, "Command plugin:window|inner_size not allowed by ACL");
}

}  // namespace
