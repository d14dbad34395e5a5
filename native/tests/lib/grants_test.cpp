// Which commands the page may call, and from where.
#include <gtest/gtest.h>

#include "lib/grants.h"
#include "shell/headless/headless_app.h"
#include "shell/permissions.h"

namespace vell {
namespace {

// Grants are checked against this exact string: scheme and host must both match, as the refused
// origins below show.
const std::string app_origin = "vell-app://localhost";

class Grants : public ::testing::Test {
protected:
    // Built from the program's real grants, not from a sample, so a changed grant shows up in
    // these tests.
    shell::PermissionLayer layer{app_grants(), app_origin};
};

TEST_F(Grants, ResolveToExactlyTheFrameworkAndPluginCommandsOfTheDefaultSets) {
    const auto& commands = layer.grants().commands;
    // The total is the sum of the per-module counts below. Granting or withdrawing one command
    // therefore means changing two numbers: this one and its module's.
    EXPECT_EQ(commands.size(), 123u);
    std::map<std::string, int> per_module;
    for (const std::string& name : commands) {
        ASSERT_TRUE(name.starts_with("plugin:")) << name;
        // The prefix "plugin:" is 7 characters long. In "plugin:http|fetch" the bar is at index
        // 11, so 11 - 7 = 4 characters are taken, which gives "http".
        per_module[name.substr(7, name.find('|') - 7)]++;
    }
    EXPECT_EQ(per_module, (std::map<std::string, int>{{"app", 8}, {"event", 4}, {"http", 5}, {"image", 5}, {"menu", 22},
                                                      {"notification", 17}, {"opener", 2}, {"path", 8}, {"process", 2},
                                                      {"resources", 1}, {"tray", 12}, {"updater", 4}, {"webview", 4},
                                                      {"window", 29}}));
}

// check answers with nullopt when the call is allowed and with the refusal text otherwise.
TEST_F(Grants, AllowTheAppPageWhatItNeeds) {
    for (const char* name : {"plugin:window|set_badge_count", "plugin:notification|notify", "plugin:updater|check",
                             "plugin:process|restart", "plugin:opener|open_url", "plugin:http|fetch",
                             "plugin:event|listen", "plugin:window|is_focused"})
        EXPECT_EQ(layer.check(name, app_origin), std::nullopt) << name;
    // The program's own commands are in no grant, yet the app page may call every one.
    EXPECT_EQ(layer.check("window_open", app_origin), std::nullopt);
}

// Granting a module's reading commands does not grant its setters: window|is_focused passes above
// while window|set_focus is refused here. The last name differs from a granted one only in a
// capital, so names are compared with case.
TEST_F(Grants, RefuseWindowSettersDeepLinksAndWebviewCreation) {
    for (const char* name : {"plugin:window|set_focus", "plugin:window|set_fullscreen", "plugin:window|set_title",
                             "plugin:window|close", "plugin:window|create", "plugin:deep-link|get_current",
                             "plugin:deep-link|register", "plugin:webview|create_webview_window",
                             "plugin:push-notifications|register", "plugin:window|Set_badge_count"})
        EXPECT_EQ(layer.check(name, app_origin), "Command " + std::string(name) + " not allowed by ACL") << name;
}

// The origin counts even for commands that the app page may call freely, so both the program's own
// commands and a granted plug-in command are tried. An opaque "null" origin and an empty one get
// the same refusal.
TEST_F(Grants, GiveAnotherOriginNothing) {
    for (const char* origin : {"https://example.com", "vell-app://evil", "http://localhost:1420", "null", ""})
        for (const char* name : {"window_open", "runner_status", "plugin:window|set_badge_count", "tamo_save_keys"})
            EXPECT_EQ(layer.check(name, origin), "Command " + std::string(name) + " not allowed by ACL")
                << origin << " " << name;
}

// Scope is a second question after check: the command is allowed, and its URL is now judged. The
// two scopes differ on plain http, which may be opened but not fetched.
TEST_F(Grants, ScopeFetchesToHttpsAndOpeningToWebMailAndTelephone) {
    EXPECT_TRUE(layer.in_scope("plugin:http|fetch", "https://example.com/a/b?c=d"));
    EXPECT_FALSE(layer.in_scope("plugin:http|fetch", "http://example.com/"));
    EXPECT_TRUE(layer.in_scope("plugin:opener|open_url", "mailto:someone@example.com"));
    EXPECT_TRUE(layer.in_scope("plugin:opener|open_url", "tel:+3212345678"));
    EXPECT_TRUE(layer.in_scope("plugin:opener|open_url", "https://example.com/a/b?c=d#e"));
    EXPECT_TRUE(layer.in_scope("plugin:opener|open_url", "http://example.com/"));
    EXPECT_FALSE(layer.in_scope("plugin:opener|open_url", "file:///etc/passwd"));
}

// Runs the refusal through a whole application, where the tests above ask the permission layer
// alone.
TEST(GrantsInTheApp, ACallFromAPageWindowIsRefusedBeforeAnyHandler) {
    bool reached = false;
    shell::Context context = shell::testing::test_context();
    // Replaces the grants of the test context, so the refusal comes from the program's own set.
    context.grants = app_grants();
    shell::testing::HeadlessApp app(shell::Builder().invoke_handler([&](shell::AppHandle&, shell::Invoke&) {
        reached = true;
        return false;
    }), context);
    // The last argument is the calling page's origin. window_open is allowed from the app's
    // origin, so only this argument can cause the refusal.
    auto [ok, answer] = app.call("page-example.com", "window_open", shell::Json{{"thread", nullptr}}, "https://example.com");
    EXPECT_FALSE(ok);
    EXPECT_EQ(answer, "Command window_open not allowed by ACL");
    // The refusal text alone would not show that the handler stayed out of it; the flag does.
    EXPECT_FALSE(reached);
}

}  // namespace
}  // namespace vell
