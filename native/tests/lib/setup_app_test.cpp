#include <gtest/gtest.h>

#include <memory>

#include "lib/app_menu.h"
#include "lib/setup_app.h"
#include "links/link_state.h"
#include "shell/headless/headless_app.h"
#include "windows/app_windows.h"
#include "windows/windows_state.h"

namespace vell {
namespace {

struct SetupApp {
    std::shared_ptr<LinkState> links = std::make_shared<LinkState>();
    std::shared_ptr<WindowsState> state = std::make_shared<WindowsState>();
    shell::testing::HeadlessApp headless{
        shell::Builder().manage(links).manage(state).setup(setup_app)};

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
    EXPECT_EQ(backend.installed_menu()->items.size(), app_menu().items.size());
    // The handler is registered: the menu's New Window opens a second window.
    backend.send_menu_event("new-window");
    EXPECT_EQ(backend.window_labels(), (std::vector<std::string>{"vell-1", "vell-2"}));
    backend.send_menu_event("settings");
    ASSERT_FALSE(backend.emitted().empty());
    EXPECT_EQ(backend.emitted().back().event, "menu");
    EXPECT_EQ(backend.emitted().back().payload, shell::Json("settings"));
}

TEST(SetupApp, TakesUpTheLaunchLink) {
    SetupApp setup;
    setup.headless.backend().arguments() = {"vell://tag/design"};
    ASSERT_TRUE(setup.headless.start());
    EXPECT_TRUE(setup.links->pending);
}

TEST(SetupApp, FailsWhenNotEvenAFirstWindowCanBeBuilt) {
    SetupApp setup;
    setup.headless.backend().fail_next_create = [](const shell::WindowConfig&) -> shell::Unit {
        return shell::fail("no display");
    };
    auto started = setup.headless.start();
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("no display"), std::string::npos) << started.error();
    EXPECT_FALSE(setup.headless.backend().installed_menu());
}

}  // namespace
}  // namespace vell
