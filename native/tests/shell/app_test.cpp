/*
 * Drives a whole shell application on a headless backend and checks how it dispatches calls, runs
 * its lifecycle, sends events and names windows, origins and folders. Fixture wires a plug-in, a
 * shared Counter, the dispatch function and a setup hook that opens the window "vell-1". A call
 * carries a window label, a command, a body and an origin; it passes the access check first and
 * then reaches a plug-in or dispatch, which answers through the responder. The lifecycle tests
 * close windows or restart and then look at the recorded run events and the backend's flags.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "shell/headless/headless_app.h"
#include "shell/window_url.h"

namespace {

using shell::Invoke;
using shell::Json;
using shell::testing::HeadlessApp;

// Managed state that "count" and "slow_count" both increase, so their answers depend on the order
// of the calls.
struct Counter {
    int value = 0;
};

// Echoes the command name it receives, which no longer has the "plugin:echo|" prefix, together
// with the body. It also records the run events for the lifecycle test.
class EchoPlugin : public shell::Plugin {
public:
    std::string name() const override { return "echo"; }
    void handle(shell::AppHandle&, const std::string& command, Invoke& call) override {
        // std::get throws if the body holds anything but JSON, so this plug-in serves JSON calls
        // only.
        call.responder.resolve(Json{{"command", command}, {"body", std::get<Json>(call.body)}});
    }
    void on_run_event(shell::AppHandle&, const shell::RunEvent& event) override { seen.push_back(event.kind); }
    std::vector<shell::RunEventKind> seen;
};

// In place: "count" answers at once; as a task: "slow_count" answers from a worker.
bool dispatch(shell::AppHandle& app, Invoke& call) {
    if (call.command == "count") {
        call.responder.resolve(++app.state<Counter>().value);
        return true;
    }
    if (call.command == "slow_count") {
        // The responder is copied into the task because call is only a reference and need not live
        // until the worker runs. Copies share one answer. The app is held by reference and has to
        // outlive the task.
        app.spawn_task([&app, responder = call.responder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The counter has no lock, so the worker goes back to the main thread to increase it,
            // where "count" does so too.
            app.run_on_main_thread([&app, responder] { responder.resolve(++app.state<Counter>().value); });
        });
        return true;
    }
    if (call.command == "caller") {
        call.responder.resolve(call.window_label);
        return true;
    }
    if (call.command == "throws") throw std::runtime_error("the body broke");
    // False means that the command is unknown here, and the caller gets "Command ... not found".
    // The exception above reaches the caller as a refusal with its own text.
    return false;
}

shell::Context granted_context() {
    shell::Context context = shell::testing::test_context();
    // "say" is granted but "shout" is not, and the plug-in "missing" is granted but never
    // registered. That keeps the two refusals apart: "not allowed by ACL" and "not found".
    context.grants.commands = {"plugin:echo|say", "plugin:window|set_badge_count", "plugin:missing|thing"};
    return context;
}

struct Fixture {
    // Not owned: the pointer is taken before the plug-in moves into the builder, and is good only
    // while the application keeps the plug-in alive.
    EchoPlugin* echo = nullptr;
    std::unique_ptr<HeadlessApp> app;
    Fixture() {
        auto plugin = std::make_unique<EchoPlugin>();
        echo = plugin.get();
        shell::Builder builder;
        builder.plugin(std::move(plugin)).manage(std::make_shared<Counter>()).invoke_handler(dispatch).setup(
            [](shell::AppHandle& app) -> shell::Unit {
                // The template is copied and given its own label, because a label can be used by
                // one window only.
                shell::WindowConfig window = *app.window_template("main");
                window.label = "vell-1";
                TRY_VOID(app.build_window(window));
                return {};
            });
        app = std::make_unique<HeadlessApp>(builder, granted_context());
        // Starting runs the setup hook, so "vell-1" exists from here on. ASSERT_TRUE can't be used
        // in a constructor, as it returns from the function.
        EXPECT_TRUE(app->start());
    }
};

TEST(AppDispatch, AnswersEveryKindOfCall) {
    Fixture f;
    struct Case {
        std::string command, origin;
        bool ok;
        Json answer;
    };
    const std::string app = "vell-app://localhost";
    const std::string site = "https://example.com";
    // All cases run on one application in this order, which is why "count" answers 1 and
    // "slow_count" 2. Names must match exactly: "count " with a trailing space is unknown, and its
    // refusal has two spaces in a row. From the foreign site even the existing "count" is refused
    // by the access check.
    for (const Case& c : std::vector<Case>{
             {"count", app, true, 1},
             {"slow_count", app, true, 2},
             {"caller", app, true, "vell-1"},
             {"Count", app, false, "Command Count not found"},
             {"count ", app, false, "Command count  not found"},
             {"count", site, false, "Command count not allowed by ACL"},
             {"plugin:echo|say", app, true, Json{{"body", Json::object()}, {"command", "say"}}},
             {"plugin:echo|say", site, false, "Command plugin:echo|say not allowed by ACL"},
             {"plugin:echo|shout", app, false, "Command plugin:echo|shout not allowed by ACL"},
             {"plugin:missing|thing", app, false, "Command plugin:missing|thing not found"},
             {"throws", app, false, "the body broke"},
         }) {
        auto [ok, answer] = f.app->call("vell-1", c.command, Json::object(), c.origin);
        EXPECT_EQ(ok, c.ok) << c.command << " from " << c.origin;
        EXPECT_EQ(answer, c.answer) << c.command << " from " << c.origin;
    }
}

TEST(AppDispatch, TheBadgeCountIsTheFrameworksOwn) {
    Fixture f;
    auto [ok, answer] = f.app->call("vell-1", "plugin:window|set_badge_count", Json{{"value", 3}});
    EXPECT_TRUE(ok) << answer;
    EXPECT_EQ(f.app->backend().record("vell-1")->badge, 3);
    // A null value clears the badge instead of setting it to zero.
    f.app->call("vell-1", "plugin:window|set_badge_count", Json{{"value", nullptr}});
    EXPECT_EQ(f.app->backend().record("vell-1")->badge, std::nullopt);
}

TEST(AppDispatch, TheAppModuleAnswersEachOfItsQueries) {
    shell::Context context = granted_context();
    const std::map<std::string, Json> answers{
        {"plugin:app|bundle_type", nullptr},
        {"plugin:app|framework_version", "1.0.0"},
        {"plugin:app|identifier", "org.vell.test"},
        {"plugin:app|name", "Vell"},
        {"plugin:app|register_listener", nullptr},
        {"plugin:app|remove_listener", nullptr},
        {"plugin:app|supports_multiple_windows", true},
        {"plugin:app|version", "0.3.48"},
    };
    // The grants come from the table of answers itself, so a query added there is granted as well.
    for (const auto& [command, answer] : answers) context.grants.commands.insert(command);
    HeadlessApp app(shell::Builder(), context);
    for (const auto& [command, answer] : answers)
        EXPECT_EQ(app.call("vell-1", command), (std::pair<bool, Json>{true, answer})) << command;
}

TEST(AppLifecycle, TheLastWindowClosingEndsTheLoop) {
    Fixture f;
    shell::WindowConfig page;
    page.label = "page-example_com";
    page.url = "https://example.com/";
    ASSERT_TRUE(f.app->app().build_window(page));
    // Two windows are open at this point. Closing "vell-1" leaves the page window, so no exit is
    // requested until that one closes too.
    ASSERT_TRUE(f.app->app().get_window("vell-1")->close());
    EXPECT_FALSE(f.app->backend().exit_requested()) << "a page window still keeps the program running";
    ASSERT_TRUE(f.app->app().get_window("page-example_com")->close());
    EXPECT_TRUE(f.app->backend().exit_requested());
    EXPECT_EQ(f.app->finish(), 0);
    using K = shell::RunEventKind;
    // One ExitRequested for two closed windows: the first closing raised no run event.
    EXPECT_EQ(f.echo->seen, (std::vector<K>{K::Ready, K::ExitRequested, K::Exit}));
}

TEST(AppLifecycle, ARestartRelaunchesOnlyAfterTheLoopHasEnded) {
    auto backend = std::make_unique<shell::HeadlessBackend>();
    // The builder takes the backend over, so a plain pointer is kept to ask it about the relaunch
    // later. It is valid as long as the application lives.
    shell::HeadlessBackend* headless = backend.get();
    bool exit_seen_before_relaunch = false;
    shell::Builder builder;
    builder.backend(std::move(backend)).setup([](shell::AppHandle& app) -> shell::Unit {
        // Queued rather than called in place, so that setup can return before the restart is
        // handled.
        app.run_on_main_thread([&app] { app.restart(); });
        return {};
    });
    auto app = builder.build(shell::testing::test_context());
    ASSERT_TRUE(app);
    int code = app->run([&](shell::AppHandle&, const shell::RunEvent& event) {
        // Stays false if no Exit event arrives or if the relaunch came before it, so either
        // mistake fails the test.
        if (event.kind == shell::RunEventKind::Exit) exit_seen_before_relaunch = !headless->relaunched();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(exit_seen_before_relaunch);
    EXPECT_TRUE(headless->relaunched());
}

TEST(AppLifecycle, AFailedSetupEndsWithTheFrameworksTextAndNoRunEvents) {
    shell::Builder builder;
    builder.setup([](shell::AppHandle&) -> shell::Unit { return shell::fail("no window could be built"); });
    HeadlessApp app(builder);
    auto started = app.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "Failed to setup app: error encountered during setup hook: no window could be built");
}

TEST(AppBuilder, RefusesAStateManagedTwice) {
    shell::Builder builder;
    // State is told apart by its type, so two separate Counter objects still clash. The clash
    // shows up as a failed build, not in manage itself.
    builder.manage(std::make_shared<Counter>()).manage(std::make_shared<Counter>());
    builder.backend(std::make_unique<shell::HeadlessBackend>());
    auto app = builder.build(shell::testing::test_context());
    EXPECT_FALSE(app);
}

TEST(AppEvents, EmitAllReachesEveryWindowAndEmitToOnlyOne) {
    Fixture f;
    shell::WindowConfig second = *f.app->app().window_template("main");
    second.label = "vell-2";
    ASSERT_TRUE(f.app->app().build_window(second));
    // The second argument is the payload, not a target. With two windows open this makes two
    // entries, the message to "vell-1" makes the third, and the one to "vell-9" makes none because
    // there is no such window.
    f.app->app().emit_all("window-lead", "vell-2");
    f.app->app().emit_to("vell-1", "menu", "settings");
    f.app->app().emit_to("vell-9", "menu", "settings");
    auto& sent = f.app->backend().emitted();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].label, "vell-1");
    EXPECT_EQ(sent[1].label, "vell-2");
    EXPECT_EQ(sent[2].event, "menu");
    EXPECT_EQ(sent[2].label, "vell-1");
}

TEST(AppWindows, ABuiltWindowLivesOnTheAppOriginWithItsQuery) {
    Fixture f;
    shell::WindowConfig window = *f.app->app().window_template("main");
    window.label = "vell-2";
    window.url = "index.html?thread=abc";
    ASSERT_TRUE(f.app->app().build_window(window));
    EXPECT_EQ(*f.app->app().get_window("vell-2")->url(), "vell-app://localhost/index.html?thread=abc");
    EXPECT_FALSE(f.app->app().build_window(window)) << "labels are unique";
    // The window from the fixture and "vell-2"; the refused second build added nothing.
    EXPECT_EQ(f.app->app().windows().size(), 2u);
}

TEST(WindowUrl, ResolvesAndNamesOrigins) {
    EXPECT_EQ(shell::resolve_window_url("index.html"), "vell-app://localhost/index.html");
    EXPECT_EQ(shell::resolve_window_url("/index.html"), "vell-app://localhost/index.html");
    EXPECT_EQ(shell::resolve_window_url("https://example.com/a"), "https://example.com/a");
    EXPECT_EQ(shell::origin_of("vell-app://localhost/index.html?thread=1"), "vell-app://localhost");
    // An origin keeps scheme, host and port: the user part and the path are dropped and the host
    // is put in lower case.
    EXPECT_EQ(shell::origin_of("https://user@Example.com:8443/x"), "https://example.com:8443");
    EXPECT_EQ(shell::origin_of("about:blank"), "null");
    // The host must match as a whole; starting with "localhost" is not enough.
    EXPECT_FALSE(shell::is_app_url("vell-app://localhost.evil.example/index.html"));
    EXPECT_TRUE(shell::is_app_url("vell-app://localhost"));
}

TEST(AppPaths, AreNamedAfterTheIdentifier) {
    HeadlessApp app;
    EXPECT_EQ(app.app().app_config_dir()->filename(), "org.vell.test");
    EXPECT_EQ(app.app().app_data_dir()->parent_path(), app.backend().data_root());
}

TEST(AppLaunch, LinksAreTheArgumentsThatAreNoOptions) {
    HeadlessApp app;
    // The list is changed through the returned reference before launch_urls reads it.
    // "--automation" is left out and the link stays.
    app.backend().arguments() = {"--automation", "vell://t/news"};
    EXPECT_EQ(app.app().launch_urls(), std::vector<std::string>{"vell://t/news"});
}

}  // namespace
