// The opener, notification and process plug-ins, with the desktop replaced by recorders.
#include <gtest/gtest.h>

#include "plugin_test_support.h"
#include "shell/plugins/plugins.h"

namespace {

using namespace plugin_test;

// Runs plug-in commands through a headless app and compares what reached the outside with what the
// page was answered. The opener and notification tests pass in callbacks that write to a shared,
// locked list, so a refused call shows up as an entry that is absent. The process tests read the
// exit and restart state of the app and its backend instead. The event test reads the backend's
// list of emitted events, which shows which window got which payload and in what order.
struct Recorded {
    std::mutex mutex;
    std::vector<std::string> entries;
    void add(std::string entry) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }
};

TEST(OpenerPlugin, OpensAddressesInItsScopeWithTheSystemAndRefusesTheRest) {
    // The callbacks capture the pointer by value, so the list lives as long as the plug-in holds
    // them, and the test can still read it.
    auto opened = std::make_shared<Recorded>();
    // Revealed paths get a `reveal ` prefix, which keeps the two kinds of call apart in one list.
    shell::SystemOpener system{
        [opened](const std::string& uri) -> shell::Unit { opened->add(uri); return {}; },
        [opened](const std::filesystem::path& item) -> shell::Unit { opened->add("reveal " + item.string()); return {}; }};
    shell::testing::HeadlessApp app(shell::Builder().plugin(shell::make_opener_plugin(system)), granted_context());
    for (const char* url : {"mailto:someone@example.com", "tel:+3212345678", "https://example.com/a"})
        EXPECT_EQ(app.call("vell-1", "plugin:opener|open_url", shell::Json{{"url", url}}), std::pair(true, shell::Json(nullptr)));
    EXPECT_EQ(app.call("vell-1", "plugin:opener|open_url", shell::Json{{"url", "file:///etc/passwd"}}),
              std::pair(false, shell::Json("Not allowed to open url file:///etc/passwd")));
    // With no `url` argument the command fails before the opener is reached.
    EXPECT_FALSE(app.call("vell-1", "plugin:opener|open_url", shell::Json::object()).first);

    Folder folder;
    write_text(folder / "take.webm", "video");
    EXPECT_EQ(app.call("vell-1", "plugin:opener|reveal_item_in_dir", shell::Json{{"path", (folder / "take.webm").string()}}),
              std::pair(true, shell::Json(nullptr)));
    // The path is answered as missing, and the exact list below shows that it never reached the
    // reveal callback.
    EXPECT_EQ(app.call("vell-1", "plugin:opener|reveal_item_in_dir", shell::Json{{"path", "relative/take.webm"}}),
              std::pair(false, shell::Json("the path does not exist: relative/take.webm")));
    // Seven calls were made and four entries are expected: three addresses and one file. The exact
    // comparison also proves that the refused ones left nothing.
    EXPECT_EQ(opened->entries, (std::vector<std::string>{"mailto:someone@example.com", "tel:+3212345678",
                                                        "https://example.com/a", "reveal " + (folder / "take.webm").string()}));
}

TEST(NotificationPlugin, PermissionIsGrantedAndNotificationsGoToTheDesktopWithTheProductName) {
    auto sent = std::make_shared<Recorded>();
    shell::NotificationSender sender = [sent](const std::string& app_name, const std::string& title,
                                              const std::string& body) -> shell::Unit {
        // This title makes the sender fail on demand, before anything is recorded, to show that
        // its error text reaches the page unchanged.
        if (title == "unreachable") return shell::fail("no session bus: gone");
        sent->add(app_name + "|" + title + "|" + body);
        return {};
    };
    shell::testing::HeadlessApp app(shell::Builder().plugin(shell::make_notification_plugin(sender)), granted_context());
    EXPECT_EQ(app.call("vell-1", "plugin:notification|is_permission_granted"), std::pair(true, shell::Json(true)));
    EXPECT_EQ(app.call("vell-1", "plugin:notification|request_permission"), std::pair(true, shell::Json("granted")));
    // The title and body may stand at the top level of the arguments.
    EXPECT_EQ(app.call("vell-1", "plugin:notification|notify", shell::Json{{"title", "Ada"}, {"body", "Lunch?"}}),
              std::pair(true, shell::Json(nullptr)));
    // They may also stand inside `options`. The body is left out here and arrives as an empty
    // string, which gives the entry `Vell|Bo|`.
    EXPECT_EQ(app.call("vell-1", "plugin:notification|notify", shell::Json{{"options", {{"title", "Bo"}}}}),
              std::pair(true, shell::Json(nullptr)));
    EXPECT_EQ(app.call("vell-1", "plugin:notification|notify", shell::Json{{"title", "unreachable"}}),
              std::pair(false, shell::Json("no session bus: gone")));
    // A body alone is not enough: the title is required.
    EXPECT_FALSE(app.call("vell-1", "plugin:notification|notify", shell::Json{{"body", "no title"}}).first);
    EXPECT_FALSE(app.call("vell-1", "plugin:notification|get_pending").first);
    // Two entries from the calls above: the failing sender and the two refused calls added none.
    // The name in front comes from the app and not from the page.
    EXPECT_EQ(sent->entries, (std::vector<std::string>{"Vell|Ada|Lunch?", "Vell|Bo|"}));
}

// The framework starts the program again only once the loop has ended and the run-event
// handler has saved what it must; the plug-in only asks for it.
TEST(ProcessPlugin, RestartAsksTheLoopToEndWithARestartAndNeverAnswers) {
    shell::testing::HeadlessApp app(shell::Builder().plugin(shell::make_process_plugin()), granted_context());
    bool answered = false;
    // Dispatching by hand with its own responder lets the test see whether an answer is ever
    // given.
    app.app().dispatch(shell::Invoke{"plugin:process|restart", shell::Json::object(), "vell-1", "vell-app://localhost",
                                     shell::Responder([&](bool, shell::Json) { answered = true; })});
    EXPECT_TRUE(app.backend().exit_requested());
    EXPECT_TRUE(app.app().restart_requested());
    // The restart has been requested but not carried out, because the loop has not ended yet.
    EXPECT_FALSE(app.backend().relaunched());
    EXPECT_FALSE(answered);
}

TEST(ProcessPlugin, ExitEndsTheLoopWithTheCode) {
    shell::testing::HeadlessApp app(shell::Builder().plugin(shell::make_process_plugin()), granted_context());
    // Unlike a restart, an exit does answer the page, and it carries the code on to the backend.
    EXPECT_EQ(app.call("vell-1", "plugin:process|exit", shell::Json{{"code", 3}}), std::pair(true, shell::Json(nullptr)));
    EXPECT_TRUE(app.backend().exit_requested());
    EXPECT_EQ(app.backend().exit_code(), 3);
}

}  // namespace

namespace {

// A page's own events: `emit` reaches every window, `emit_to` only the one named.
TEST(PageEvents, EmitReachesEveryWindowAndEmitToOnlyTheOneNamed) {
    // The event commands are added to this test's own copy of the context; without the grants the
    // calls would be refused.
    shell::Context context = granted_context();
    for (const char* command : {"plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten"})
        context.grants.commands.insert(command);
    shell::testing::HeadlessApp app(shell::Builder(), context);
    for (const char* label : {"vell-1", "vell-2"}) {
        // The first configured window serves as a template. Only the label changes, since the
        // label is what events are addressed by.
        shell::WindowConfig window = context.config.windows[0];
        window.label = label;
        ASSERT_TRUE(app.app().build_window(window).has_value());
    }
    // The payload happens to be a window's label, but it is plain data here: both windows get the
    // event, the sender included.
    EXPECT_TRUE(app.call("vell-1", "plugin:event|emit", shell::Json{{"event", "window-lead"}, {"payload", "vell-2"}}).first);
    EXPECT_TRUE(app.call("vell-1", "plugin:event|emit_to", shell::Json{{"target", {{"kind", "WebviewWindow"}, {"label", "vell-2"}}},
                                                                       {"event", "menu"}, {"payload", "settings"}}).first);
    // A target may also be just the label instead of an object. The missing payload is delivered
    // as `null`.
    EXPECT_TRUE(app.call("vell-1", "plugin:event|emit_to", shell::Json{{"target", "vell-1"}, {"event", "app-link"}}).first);
    // An event needs a name, so this call fails and adds no delivery.
    EXPECT_FALSE(app.call("vell-1", "plugin:event|emit", shell::Json{{"payload", 1}}).first);
    std::vector<std::string> delivered;
    for (const auto& sent : app.backend().emitted()) delivered.push_back(sent.label + " " + sent.event + " " + sent.payload.dump());
    // Three successful calls give four deliveries, as `emit` counts once per window: 2 + 1 + 1.
    // `dump` writes the payload as JSON, hence the quotes around strings.
    EXPECT_EQ(delivered, (std::vector<std::string>{"vell-1 window-lead \"vell-2\"", "vell-2 window-lead \"vell-2\"",
                                                   "vell-2 menu \"settings\"", "vell-1 app-link null"}));
}

}  // namespace
