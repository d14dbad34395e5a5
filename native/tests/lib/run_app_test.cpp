// The application as run_app assembles it, on the headless backend: plug-ins under their
// names, the three managed states, the dispatcher, and the two handlers that keep the layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "lib/context.h"
#include "lib/context_thread.h"
#include "lib/run_app.h"
#include "lib/run_app_plugins.h"
#include "links/link_state.h"
#include "runner/runner_state.h"
#include "shell/headless/headless_app.h"
#include "windows/windows_state.h"

namespace vell {
namespace {

namespace fs = std::filesystem;

// Members are constructed before SetUp runs, so the application is assembled under the old HOME.
// The set-up hook runs later, in start, when HOME already points to the temporary directory.
class AssembledApp : public ::testing::Test {
protected:
    // The set-up hook's key check reads the settings under HOME: keep it away from the real one.
    fs::path home = fs::temp_directory_path() / ("vell-run-app-" + std::to_string(::getpid()));
    // getenv gives null for an unset variable, and a string must not be built from null.
    std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    void SetUp() override {
        // The process id in the name keeps test programs that run at the same time apart. Tests
        // within one process share the name, which works because each one removes the directory at
        // its end.
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("HOME", old_home.c_str(), 1);
        fs::remove_all(home);
        // The backend has a configuration directory of its own, outside the temporary HOME, so it
        // is removed separately.
        fs::remove_all(app.backend().config_root().parent_path());
    }
    // Has to stay above app: the context keeps the address of these assets, and members are
    // destroyed in reverse order, so the assets outlive the application.
    shell::EmbeddedAssets assets{{}, {}};
    shell::testing::HeadlessApp app{assemble_app(shell::Builder()), build_app_context(assets)};

    // Gives a live view of the managed state. A test that compares before and after has to take a
    // copy.
    const Layout& layout() { return app.app().state<WindowsState>().layout; }
};

TEST_F(AssembledApp, RegistersThePlugInsByTheirNamesAndTheThreeStates) {
    for (const char* name : {"process", "opener", "http", "deep-link", "notification", "updater"})
        EXPECT_NE(app.app().plugin(name), nullptr) << name;
    EXPECT_TRUE(app.app().manages<LinkState>());
    EXPECT_TRUE(app.app().manages<RunnerState>());
    EXPECT_TRUE(app.app().manages<WindowsState>());
    // Assembling starts nothing: without start there is no runner process and no link waiting.
    EXPECT_FALSE(app.app().state<RunnerState>().child.has_value());
    EXPECT_FALSE(app.app().state<LinkState>().pending.has_value());
}

TEST_F(AssembledApp, StartsWithTheFirstWindowAndAnswersItsCommands) {
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.backend().window_labels(), (std::vector<std::string>{"vell-1"}));
    // call returns whether the command succeeded, together with its answer.
    EXPECT_EQ(app.call("vell-1", "window_is_lead", shell::Json::object()), std::pair(true, shell::Json(true)));
}

// The closed window leaves the open list and is remembered as the last one, so its place is not
// lost when no window remains.
TEST_F(AssembledApp, ACloseRequestForgetsTheWindowAndTheCloseGoesAhead) {
    ASSERT_TRUE(app.start());
    app.backend().send_window_event("vell-1", {shell::WindowEventKind::CloseRequested});
    EXPECT_TRUE(layout().open.empty());
    ASSERT_TRUE(layout().last.has_value());
    EXPECT_EQ(layout().last->label, "vell-1");
}

TEST_F(AssembledApp, OtherWindowEventsLeaveTheLayoutAlone) {
    ASSERT_TRUE(app.start());
    // A copy, not a reference, or the comparison below would set the layout against itself.
    Layout before = layout();
    for (auto kind : {shell::WindowEventKind::Resized, shell::WindowEventKind::Moved, shell::WindowEventKind::DragDrop,
                      shell::WindowEventKind::ThemeChanged})
        app.backend().send_window_event("vell-1", {kind});
    // Sent apart from the loop because this event also carries whether the focus was gained.
    app.backend().send_window_event("vell-1", {shell::WindowEventKind::Focused, true});
    EXPECT_EQ(layout(), before);
}

TEST_F(AssembledApp, TheEndOfTheLoopSavesTheLayoutWithTheWindowsStillOpen) {
    ASSERT_TRUE(app.start());
    fs::path file = app.backend().config_root() / app_identifier / "windows.json";
    // Clears away a file that start may have written, so that finding one later proves a new save.
    fs::remove(file);
    // Handed to the loop by run_app; called here as the loop would call it.
    on_run_event(app.app(), {shell::RunEventKind::ExitRequested});
    EXPECT_FALSE(fs::exists(file));  // an exit request alone changes nothing
    // Only this event writes the file. The windows are still listed as open at that point, since
    // no close request has moved them out.
    on_run_event(app.app(), {shell::RunEventKind::Exit});
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(layout().open.size(), 1u);
    EXPECT_EQ(app.backend().window_labels(), (std::vector<std::string>{"vell-1"}));
}

TEST(PlaceholderPlugin, AnswersEveryCallAsNotFoundUnderItsName) {
    shell::Context context = shell::testing::test_context();
    // Without this grant the call would be refused by the permission check and never reach the
    // plug-in, and the answer would be the other message.
    context.grants.commands.insert("plugin:later|check");
    shell::testing::HeadlessApp app(shell::Builder().plugin(commandless_plugin("later")), context);
    EXPECT_NE(app.app().plugin("later"), nullptr);
    EXPECT_EQ(app.call("vell-1", "plugin:later|check", shell::Json::object()),
              std::pair(false, shell::Json("Command plugin:later|check not found")));
}

// Building on a separate thread must make no difference to the result, so the parts are compared
// with a context built directly.
TEST(StartupThread, BuildsTheSameContextAsBuiltInPlace) {
    shell::EmbeddedAssets assets{{}, {}};
    auto built = build_context_on_startup_thread(assets);
    ASSERT_TRUE(built.has_value());
    shell::Context direct = build_app_context(assets);
    EXPECT_EQ(built->config.package.identifier, direct.config.package.identifier);
    EXPECT_EQ(built->config.plugins, direct.config.plugins);
    EXPECT_EQ(built->grants.commands, direct.grants.commands);
    // Compares addresses: the context refers to the caller's assets and holds no copy, so they
    // have to outlive it.
    EXPECT_EQ(built->assets, &assets);
}

}  // namespace
}  // namespace vell

namespace vell {
namespace {

// A failed build comes back as a value for the caller to handle. The program's own words stand
// before the framework's reason in a single message.
TEST(RunAssembled, AnApplicationThatCannotBeBuiltIsAFatalErrorWithTheFrameworksReason) {
    auto ended = run_assembled(shell::Builder());  // no backend: the framework refuses to build
    ASSERT_FALSE(ended.has_value());
    EXPECT_EQ(ended.error(), "error while building the Vell app: no backend was given to the application builder");
}

}  // namespace
}  // namespace vell
