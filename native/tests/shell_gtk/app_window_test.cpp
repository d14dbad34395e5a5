// Real windows under Xvfb: an app page served from the embedded assets calls commands
// through the script interface; a frame of another origin is refused.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/app.h"
#include "shell/headless/headless_app.h"

namespace {

using shell::Json;

// Packs a text the way the embedded asset table holds it. The buffer starts at the encoder's
// worst-case bound with 16 bytes to spare, and is cut to the real length at the end, so the
// vector's size can be used as the compressed size.
std::vector<uint8_t> compress(std::string_view text) {
    std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    // size goes in as the room available and comes back as the number of bytes written, which the
    // resize below depends on.
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

// The page's script is a file of its own: the app page's policy forbids inline script.
const std::string page = R"(<!doctype html><html><head><script type="module" crossorigin src="/app.js"></script></head>
<body><iframe id="foreign"></iframe></body></html>)";

// The order of steps matters here. The ping listener is in place before "listening" is reported,
// because the host emits ping on that report, and the message listener is in place before the
// frame gets its address, so the frame's answer cannot be missed. failure turns both outcomes of a
// promise into a plain object, so a rejection can be compared like an answer. An undefined value
// is sent as null, since JSON would drop the member.
const std::string script = R"JS(
const shell = window.__VELL_SHELL__;
const report = (what, value) => shell.invoke("report", { what, value: value === undefined ? null : value });
const failure = (promise) => promise.then((v) => ({ resolved: v }), (e) => ({ rejected: e }));
(async () => {
  await report("query", location.search);
  await report("echo", await failure(shell.invoke("echo", { text: "it's \"quoted\" </script>" })));
  await report("unknown", await failure(shell.invoke("Echo", {})));
  await report("bytes", await failure(shell.invoke("bytes", new Uint8Array([1, 2, 3, 250]), { headers: { "X-Studio-File": "take.webm" } })));
  await report("agent", navigator.userAgent);
  await shell.listen("ping", (event) => report("event", event));
  await report("listening", true);
  window.addEventListener("message", (event) => report("foreign", event.data));
  const frame = document.getElementById("foreign");
  const foreign = new URLSearchParams(location.search).get("foreign");
  frame.src = foreign;
})();
)JS";

// Tries the script channel from another origin with a made-up key and tells the parent page one of
// three things: there is no channel, the channel gave this answer, or the call threw an error. The
// error form has no shell member, which makes the test's check for "undefined" fail.
const std::string foreign_page = R"(<!doctype html><script>
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vell;
const tell = (value) => parent.postMessage(value, "*");
if (!channel) tell({ channel: false, shell: typeof window.__VELL_SHELL__ });
else channel.postMessage({ key: "guessed", cmd: "echo", args: "{}" })
  .then((answer) => tell({ channel: true, answer: JSON.parse(answer), shell: typeof window.__VELL_SHELL__ }), (error) => tell({ error: String(error) }));
</script>)";

// An external page tells through its title what it can reach.
const std::string titled_page = R"(<!doctype html><script>
const channel = !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vell);
document.title = JSON.stringify({ channel, shell: typeof window.__VELL_SHELL__ });
</script>)";

// Members are built in the order they are declared and each one here uses those above it: the
// compressed bytes first, then the entries naming them, then the assets over the entries.
// Reordering them would read members not yet built.
struct Assets {
    std::vector<uint8_t> page_bytes = compress(page);
    std::vector<uint8_t> script_bytes = compress(script);
    // The last value of an entry is the length before compression, so it comes from the source
    // text and not from the compressed vector.
    std::vector<shell::AssetEntry> entries{{"/index.html", page_bytes, page.size()}, {"/app.js", script_bytes, script.size()}};
    shell::EmbeddedAssets assets{entries, {}};
};

// A server of another origin on the loopback interface.
struct ForeignServer {
    SoupServer* server = soup_server_new(nullptr, nullptr);
    std::string url;
    ForeignServer() {
        // The null path makes this the handler for every address on the server. The lambda
        // captures nothing, since libsoup takes a plain function pointer, so the pages it serves
        // have to be globals.
        soup_server_add_handler(
            server, nullptr,
            [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
                // Both choices are global strings, so this reference binds to one of them without
                // a temporary. SOUP_MEMORY_STATIC below makes libsoup send the bytes without
                // copying them, so they must outlive the server.
                const std::string& body = std::string_view(path) == "/titled" ? titled_page : foreign_page;
                soup_server_message_set_status(message, 200, nullptr);
                soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, body.data(), body.size());
            },
            nullptr, nullptr);
        // Port 0 lets the system pick a free port, so test runs do not collide. The real port is
        // known after this call, which is why the address is read back from the server.
        soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
        GSList* uris = soup_server_get_uris(server);
        char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
        // Copies the text before it is freed. The URI list belongs to the caller as well, both the
        // list and its elements. The address ends in a slash, so adding "titled" gives the path
        // /titled.
        url = text;
        g_free(text);
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    ~ForeignServer() { g_object_unref(server); }
};

// Ends a run that does not finish by itself; gone with the test, so it never fires into the
// loop of a later one.
class Deadline {
public:
    // Seconds become milliseconds, so 1.5 waits 1500 ms. The default code 3 tells a run that was
    // cut off from one that ended itself with 0. The timer keeps a pointer to this object, which
    // must therefore stay in place while armed, and source_ holds one timer, so an object is armed
    // once per run.
    void arm(shell::AppHandle& app, double seconds, int code = 3) {
        app_ = &app;
        code_ = code;
        source_ = g_timeout_add(static_cast<guint>(seconds * 1000), fire, this);
    }
    // Touches the timer and not the app, so a Deadline may be declared before the app and outlive
    // it, as it does in these tests.
    ~Deadline() {
        if (source_) g_source_remove(source_);
    }

private:
    static gboolean fire(gpointer data) {
        auto* self = static_cast<Deadline*>(data);
        // Returning G_SOURCE_REMOVE destroys the timer, so its id is forgotten first; otherwise
        // the destructor would try to remove a source that is already gone.
        self->source_ = 0;
        self->app_->exit(self->code_);
        return G_SOURCE_REMOVE;
    }
    shell::AppHandle* app_ = nullptr;
    int code_ = 3;
    guint source_ = 0;
};

// Points the user's data and config folders at a folder named after the process id, so a run
// neither reads nor changes the real ones. Tests declare it first, so it is destroyed last and the
// folder is deleted after the app is gone. The variables stay set afterwards, and the folder
// itself is not created here.
struct Home {
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("vell-gtk-test-" + std::to_string(::getpid()));
    Home() {
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    ~Home() { std::filesystem::remove_all(root); }
};

// Drives the whole exchange from the page: the script reports what it sees, the handler stores
// each value under its name, and the checks run after the loop has ended. All the state the
// handler fills in is declared before the app, so it outlives it.
TEST(AppWindow, ThePageCallsCommandsAndAForeignFrameIsRefused) {
    Home home;
    Assets assets;
    ForeignServer foreign;
    std::map<std::string, Json> reports;
    shell::Context context = shell::testing::test_context();
    context.assets = &assets.assets;

    Deadline deadline;
    auto builder = shell::Builder::default_builder();
    builder
        .invoke_handler([&](shell::AppHandle& app, shell::Invoke& call) {
            if (call.command == "echo") {
                call.responder.resolve(std::get<Json>(call.body).at("text"));
                return true;
            }
            if (call.command == "bytes") {  // answered from the task run time, as file writes are
                // The task may run after this handler has returned, so it takes copies of the body
                // and the responder instead of a reference to call.
                app.spawn_task([raw = std::get<shell::RawBody>(call.body), responder = call.responder] {
                    responder.resolve(Json{{"bytes", raw.bytes}, {"headers", raw.headers}});
                });
                return true;
            }
            // Returning false says that the command is not known here; the page then gets the
            // rejection checked below for "Echo", which differs from "echo" in one capital.
            if (call.command != "report") return false;
            const Json& body = std::get<Json>(call.body);
            reports[body.at("what")] = body.at("value");
            // The script awaits most of its reports, so an unanswered one would stop it at that
            // point until the deadline.
            call.responder.resolve(nullptr);
            // Sent once the page has said that it listens. The closing script tag in the payload
            // would break out of a script element if the event were pasted into the page
            // unescaped.
            if (body.at("what") == "listening") app.emit_to(call.window_label, "ping", "</script><b>");
            // The event and the frame's message can arrive in either order, so whichever report
            // comes second ends the run.
            if (reports.contains("event") && reports.contains("foreign")) app.exit(0);
            return true;
        })
        .setup([&](shell::AppHandle& app) -> shell::Unit {
            shell::WindowConfig window = *app.window_template("main");
            window.label = "vell-1";
            // The server's address is known at run time only, so the page gets it through its
            // query. The path /frame is not /titled, so the server answers it with foreign_page.
            window.url = "index.html?foreign=" + foreign.url + "frame";
            TRY_VOID(app.build_window(window));
            app.run_on_main_thread([] {});
            deadline.arm(app, 8);
            return {};
        });
    auto app = builder.build(std::move(context));
    ASSERT_TRUE(app) << app.error();
    int code = app->run([](shell::AppHandle&, const shell::RunEvent&) {});
    EXPECT_EQ(code, 0) << "the page did not finish in time; it reported " << Json(reports).dump();

    // A report that did not arrive is added here as an empty value, so the comparison fails and
    // shows which one is missing.
    EXPECT_EQ(reports["query"], "?foreign=" + foreign.url + "frame");
    EXPECT_EQ(reports["echo"], Json({{"resolved", "it's \"quoted\" </script>"}}));
    EXPECT_EQ(reports["unknown"], Json({{"rejected", "Command Echo not found"}}));
    // The header name comes back in lower case although the page sent X-Studio-File, and the byte
    // 250 shows that the body was not treated as text, where a value above 127 would be changed or
    // refused.
    EXPECT_EQ(reports["bytes"], Json({{"resolved", {{"bytes", {1, 2, 3, 250}}, {"headers", {{"x-studio-file", "take.webm"}}}}}}));
    std::string agent = reports["agent"].get<std::string>();
    for (const char* word : {"Mac", "Windows", "Android", "iPhone"}) EXPECT_EQ(agent.find(word), std::string::npos) << agent;
    EXPECT_EQ(reports["event"], Json({{"event", "ping"}, {"id", 1}, {"payload", "</script><b>"}}));
    // Two outcomes are accepted: the frame does not see the channel, or it sees the channel and
    // its call is refused. In both cases the shell object must be missing from the frame.
    const Json& refused = reports["foreign"];
    EXPECT_EQ(refused.value("shell", ""), "undefined") << refused;
    if (refused.value("channel", false)) {
        EXPECT_EQ(refused["answer"], Json({{"ok", false}, {"value", "Command echo not allowed by ACL"}}));
    }
    std::printf("the foreign frame saw: %s\n", refused.dump().c_str());
}

// What the page receives, read on the page's side: names matched byte for byte, answers in
// the member order they were written in, a value too deep refused, and a foreign frame's flood
// refused before its payload is read, without slowing the app page's own calls.
const std::string contract_script = R"JS(
const shell = window.__VELL_SHELL__;
const failure = (promise) => promise.then((v) => ({ resolved: v }), (e) => ({ rejected: e }));
const mean = (times) => times.reduce((a, b) => a + b, 0) / times.length;
async function timedEchoes(count) {
  const times = [];
  for (let i = 0; i < count; ++i) {
    const start = performance.now();
    await shell.invoke("echo", { text: "x" });
    times.push(performance.now() - start);
  }
  return times;
}
(async () => {
  const r = {};
  r.nul = await failure(shell.invoke("known\u0000junk", {}));
  r.nulEmpty = await failure(shell.invoke("known\u0000", {}));
  const surrogate = await failure(shell.invoke("known\ud800", {}));
  r.surrogateAsSent = surrogate.rejected === "Command known\ud800 not found";
  r.known = await failure(shell.invoke("known", {}));
  const orders = new Set();
  for (let i = 0; i < 20; ++i) orders.add(Object.keys(await shell.invoke("ordered", {})).join(","));
  r.orders = [...orders];
  r.deepAnswer = await failure(shell.invoke("deep", {}));
  let deep = [];
  for (let i = 0; i < 1000; ++i) deep = [deep];
  r.deepArgument = await failure(shell.invoke("echo", { text: deep }));
  const baseline = await timedEchoes(20);
  const flood = new Promise((done) => window.addEventListener("message", (event) => done(event.data)));
  document.getElementById("foreign").src = new URLSearchParams(location.search).get("foreign");
  await new Promise((done) => setTimeout(done, 300));
  const during = await timedEchoes(20);
  r.flood = await flood;
  r.baseline = mean(baseline);
  r.during = mean(during);
  await shell.invoke("report", { what: "contract", value: r });
})();
)JS";

// Four loops of 20 MB calls at once: one kind whose payload is not even JSON (a parse would
// answer a reader's error, not the refusal), one of valid JSON that would take long to parse.
// The frame should not find the channel at all.
const std::string flood_page = R"(<!doctype html><script>
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vell;
if (!channel) parent.postMessage("no channel", "*");
const broken = "{" + "x".repeat(20e6);
const valid = JSON.stringify({ text: "x".repeat(20e6) });
const loop = async (args) => {
  let answer;
  for (let i = 0; i < 6; ++i) answer = JSON.parse(await channel.postMessage({ cmd: "echo", args }));
  return answer;
};
if (channel) Promise.all([loop(broken), loop(valid), loop(broken), loop(valid)])
  .then((answers) => parent.postMessage(answers, "*"), (error) => parent.postMessage(String(error), "*"));
</script>)";

// The script times 20 echo calls alone, loads the frame, waits 300 ms so that a flood would be
// under way, and times 20 more. The other checks in the same run need no frame and come before it,
// so the flood cannot disturb them.
TEST(AppWindow, ThePageSeesExactNamesOrderedAnswersAndNoFloodDelay) {
    using namespace std::string_literals;
    Home home;
    Assets assets;
    std::vector<uint8_t> contract_bytes = compress(contract_script);
    // Swaps the script in place of the usual one. The bytes and the uncompressed length have to
    // change together, and contract_bytes must live as long as the app that serves it. The test
    // counts on the assets reading this entry and not an earlier copy.
    assets.entries[1] = {"/app.js", contract_bytes, contract_script.size()};
    SoupServer* server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(
        server, nullptr,
        [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
            soup_server_message_set_status(message, 200, nullptr);
            soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, flood_page.data(), flood_page.size());
        },
        nullptr, nullptr);
    ASSERT_TRUE(soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr));
    GSList* uris = soup_server_get_uris(server);
    char* uri_text = g_uri_to_string(static_cast<GUri*>(uris->data));
    std::string flood_url = uri_text;
    g_free(uri_text);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

    Json report;
    shell::Context context = shell::testing::test_context();
    context.assets = &assets.assets;
    Deadline deadline;
    auto builder = shell::Builder::default_builder();
    builder
        .invoke_handler([&](shell::AppHandle& app, shell::Invoke& call) {
            if (call.command == "echo") {
                call.responder.resolve(std::get<Json>(call.body).at("text"));
                return true;
            }
            if (call.command == "known") {
                call.responder.resolve(true);
                return true;
            }
            if (call.command == "ordered") {
                // OrderedJson keeps members in the order they were added, and the names are chosen
                // to be out of order: sorted by byte they would come out as Beta, alpha, kappa,
                // mid, omega, zeta, so any sorting on the way shows.
                shell::OrderedJson answer = shell::OrderedJson::object();
                for (const char* name : {"zeta", "alpha", "mid", "Beta", "omega", "kappa"}) answer[name] = name;
                call.responder.resolve(answer);
                return true;
            }
            if (call.command == "deep") {
                shell::OrderedJson deep = shell::OrderedJson::array();
                // Wraps an empty array 200 times, well past the 128 levels named in the expected
                // refusal. The page does the same with 1000 levels for an argument, so the limit
                // is tested in both directions.
                for (int level = 0; level < 200; ++level) deep = shell::OrderedJson::array({std::move(deep)});
                call.responder.resolve(std::move(deep));
                return true;
            }
            // The names that begin with "known" but carry a NUL or a lone surrogate behind it must
            // end up here and not in the branch above. Matching that stopped at the NUL would
            // resolve them with true.
            if (call.command != "report") return false;
            report = std::get<Json>(call.body).at("value");
            call.responder.resolve(nullptr);
            app.exit(0);
            return true;
        })
        .setup([&](shell::AppHandle& app) -> shell::Unit {
            shell::WindowConfig window = *app.window_template("main");
            window.label = "vell-1";
            window.url = "index.html?foreign=" + flood_url;
            TRY_VOID(app.build_window(window));
            // Far longer than the 8 seconds of the smaller tests, because a frame that did reach
            // the channel would send 24 calls of 20 MB.
            deadline.arm(app, 60);
            return {};
        });
    auto app = builder.build(std::move(context));
    ASSERT_TRUE(app) << app.error();
    int code = app->run([](shell::AppHandle&, const shell::RunEvent&) {});
    // Released after the loop has ended, since the frame loads its page from this server while the
    // loop runs.
    g_object_unref(server);
    ASSERT_EQ(code, 0) << "the page did not finish in time";

    // The s suffix keeps the whole literal with its length. As a plain C string the expected text
    // would end at the NUL, after "Command known".
    EXPECT_EQ(report["nul"], Json({{"rejected", "Command known\0junk not found"s}}));
    EXPECT_EQ(report["nulEmpty"], Json({{"rejected", "Command known\0 not found"s}}));
    // The page makes this comparison itself and sends the result, because a lone surrogate has no
    // valid UTF-8 form in which it could be reported and compared here.
    EXPECT_EQ(report["surrogateAsSent"], true);
    EXPECT_EQ(report["known"], Json({{"resolved", true}}));
    // The page put 20 answers into a set, so a single entry means that they all had the same
    // order.
    EXPECT_EQ(report["orders"], Json::array({"zeta,alpha,mid,Beta,omega,kappa"}));
    EXPECT_EQ(report["deepAnswer"], Json({{"rejected", "the answer is nested deeper than 128 levels"}}));
    // Matches a part of the message, as the reader may put more around it. If the call had
    // resolved, the default is an empty string and the search fails.
    std::string deep_argument = report["deepArgument"].value("rejected", "");
    EXPECT_NE(deep_argument.find("nesting deeper than 128 levels"), std::string::npos) << report["deepArgument"];
    // The channel lives in a script world of its own; a frame of the page never reaches it.
    EXPECT_EQ(report["flood"], "no channel");
    // The limit is 250 ms or 20 times the quiet mean, whichever is larger. With a baseline of 2 ms
    // it is 250, with 20 ms it is 400; the multiple takes over above 12.5 ms, so a slow machine
    // does not fail by itself.
    double baseline = report["baseline"].get<double>(), during = report["during"].get<double>();
    std::printf("app page calls: %.2f ms each alone, %.2f ms during the flood\n", baseline, during);
    // A refused 20 MB call still crosses the process boundary once; it must not be parsed too.
    EXPECT_LT(during, std::max(250.0, 20 * baseline));
}

// A connector answer of 100 MB is written out on the worker that answers it and streamed to the
// page from the app origin, so the event loop is never held by it. (The page's own parse of
// 100 MB still holds the page for a moment.)
const std::string large_answer_script = R"JS(
const shell = window.__VELL_SHELL__;
(async () => {
  const big = shell.invoke("big", {});
  let slowest = 0, calls = 0, done = false;
  big.then(() => { done = true; });
  while (!done) {
    const start = performance.now();
    await shell.invoke("echo", { text: "x" });
    slowest = Math.max(slowest, performance.now() - start);
    ++calls;
  }
  const answer = await big;
  await shell.invoke("report", { what: "large", value: { length: answer.text.length, slowest, calls } });
})();
)JS";

// The longest pause of the event loop between ticks of a 5 ms timer, while it runs.
struct LoopPauses {
    // Times are in microseconds. The timer holds a pointer to this object, so it must not be moved
    // or copied while it lives. A free loop shows pauses near the 5 ms interval; if a callback
    // holds the loop for 800 ms, the next tick records about 800000.
    gint64 last = g_get_monotonic_time();
    gint64 longest = 0;
    guint source = g_timeout_add(5, tick, this);
    static gboolean tick(gpointer data) {
        auto* self = static_cast<LoopPauses*>(data);
        gint64 now = g_get_monotonic_time();
        self->longest = std::max(self->longest, now - self->last);
        self->last = now;
        return G_SOURCE_CONTINUE;
    }
    // tick keeps asking to continue, so the source still exists here and its id is valid.
    ~LoopPauses() { g_source_remove(source); }
};

// While the large answer is on its way, the page keeps sending small echo calls and notes the
// slowest, and a timer on the host side measures how long the loop stands still. The verdict rests
// on the timer.
TEST(AppWindow, ALargeAnswerFromATaskLeavesTheLoopFree) {
    Home home;
    // Left empty until setup fills it, so the time spent building the app does not count as a
    // pause. emplace builds the object in place, which keeps the pointer held by its timer right.
    std::optional<LoopPauses> pauses;
    Assets assets;
    std::vector<uint8_t> script_bytes = compress(large_answer_script);
    assets.entries[1] = {"/app.js", script_bytes, large_answer_script.size()};
    Json report;
    shell::Context context = shell::testing::test_context();
    context.assets = &assets.assets;
    Deadline deadline;
    auto builder = shell::Builder::default_builder();
    builder
        .invoke_handler([&](shell::AppHandle& app, shell::Invoke& call) {
            if (call.command == "echo") {
                call.responder.resolve(std::get<Json>(call.body).at("text"));
                return true;
            }
            if (call.command == "big") {
                // The 100 MB text is built inside the task, off the event loop. Building it in the
                // handler would hold the loop and spoil the measurement. The responder is copied,
                // as call may be gone by the time the task runs.
                app.spawn_task([responder = call.responder] {
                    shell::OrderedJson answer = {{"text", std::string(100 * 1000 * 1000, 'x')}};
                    // Moved, so that the text is not copied once more on the way out.
                    responder.resolve(std::move(answer));
                });
                return true;
            }
            if (call.command != "report") return false;
            report = std::get<Json>(call.body).at("value");
            call.responder.resolve(nullptr);
            app.exit(0);
            return true;
        })
        .setup([&](shell::AppHandle& app) -> shell::Unit {
            shell::WindowConfig window = *app.window_template("main");
            window.label = "vell-1";
            TRY_VOID(app.build_window(window));
            deadline.arm(app, 60);
            pauses.emplace();
            return {};
        });
    auto app = builder.build(std::move(context));
    ASSERT_TRUE(app) << app.error();
    ASSERT_EQ(app->run([](shell::AppHandle&, const shell::RunEvent&) {}), 0) << "the page did not finish in time";
    // The full length shows that the streamed answer reached the page without being cut short.
    EXPECT_EQ(report["length"], 100 * 1000 * 1000);
    std::printf("during a 100 MB answer: %d calls, the slowest %.1f ms; the event loop's longest pause %.1f ms\n",
                report["calls"].get<int>(), report["slowest"].get<double>(), pauses->longest / 1000.0);
    // Handed over in one piece, the text alone held the loop for about 0.8 s.
    EXPECT_LT(pauses->longest, 500 * 1000);
}

// A page without the channel cannot call a command, so it writes what it found into its title as
// JSON, and the title callback both records it and ends the run. If no title arrives, the deadline
// ends the run with 3 and the check on the code fails.
TEST(PageWindow, AnExternalPageGetsNoChannelAndReportsItsTitle) {
    Home home;
    Assets assets;
    ForeignServer foreign;
    std::vector<std::string> titles;
    shell::Context context = shell::testing::test_context();
    context.assets = &assets.assets;
    Deadline deadline;
    auto builder = shell::Builder::default_builder();
    builder.setup([&](shell::AppHandle& app) -> shell::Unit {
        shell::WindowConfig page;
        page.label = "page-127_0_0_1";
        page.title = "127.0.0.1";
        page.url = foreign.url + "titled";
        page.inner_size = {560, 780};
        page.on_document_title_changed = [&titles, &app](const std::string& title) {
            titles.push_back(title);
            app.exit(0);
        };
        TRY(shell::Window window, app.build_window(page));
        EXPECT_EQ(*window.title(), "127.0.0.1");
        deadline.arm(app, 8);
        return {};
    });
    auto app = builder.build(std::move(context));
    ASSERT_TRUE(app) << app.error();
    EXPECT_EQ(app->run([](shell::AppHandle&, const shell::RunEvent&) {}), 0);
    // Stops the test here when no title came, since back() on an empty vector is undefined.
    ASSERT_FALSE(titles.empty());
    // Parsed before comparing, so the order of members and the spacing in the title do not matter.
    EXPECT_EQ(Json::parse(titles.back()), Json({{"channel", false}, {"shell", "undefined"}}));
}

TEST(AppWindow, TheLastWindowClosingEndsTheLoopAfterExit) {
    Home home;
    Assets assets;
    shell::Context context = shell::testing::test_context();
    context.assets = &assets.assets;
    std::vector<shell::RunEventKind> seen;
    std::vector<std::string> windows_at_exit;
    Deadline deadline;
    auto builder = shell::Builder::default_builder();
    builder.setup([&](shell::AppHandle& app) -> shell::Unit {
        shell::WindowConfig window = *app.window_template("main");
        window.label = "vell-1";
        TRY(shell::Window built, app.build_window(window));
        // EXPECT is used because the ASSERT macros return without a value, which a lambda
        // returning Unit does not allow.
        EXPECT_FALSE(built.navigate("https://example.com/")) << "an app window stays on the app origin";
        // Closes the one window there is, which is what should lead to ExitRequested and Exit
        // without any call to exit. The expected list starts with Ready, so the close must not
        // take effect before that event.
        app.run_on_main_thread([&app] { (void)app.get_window("vell-1")->close(); });
        return {};
    });
    auto app = builder.build(std::move(context));
    ASSERT_TRUE(app) << app.error();
    int code = app->run([&](shell::AppHandle& handle, const shell::RunEvent& event) {
        // Records every event, so the comparison below also catches one that is repeated or out of
        // place. The windows are listed at Exit to show that the closed one has already left the
        // app's list by then.
        seen.push_back(event.kind);
        if (event.kind == shell::RunEventKind::Exit)
            for (auto& window : handle.windows()) windows_at_exit.push_back(window.label());
    });
    EXPECT_EQ(code, 0);
    using K = shell::RunEventKind;
    EXPECT_EQ(seen, (std::vector<K>{K::Ready, K::ExitRequested, K::Exit}));
    EXPECT_TRUE(windows_at_exit.empty());
}

// The page's storage lives in the program's own data folder and outlasts the process's loop.
const std::string storage_page = R"(<!doctype html><script type="module" src="/storage.js"></script>)";
// Reads the old value before writing the new one; the other way round, every run would find
// "device-1". getItem gives null when nothing is stored.
const std::string storage_script = R"JS(
const before = localStorage.getItem("vell_device_id");
localStorage.setItem("vell_device_id", "device-1");
window.__VELL_SHELL__.invoke("stored", { before });
)JS";

// Runs the app once and tells what its page found: the stored text, an empty string if there was
// nothing, or nullopt if the app could not be built or ended with a code other than 0, such as 3
// from the deadline. Keeping the last two apart stops a failed run from passing as a first run.
std::optional<std::string> stored_before_run() {
    auto page = compress(storage_page), script = compress(storage_script);
    std::vector<shell::AssetEntry> entries{{"/index.html", page, storage_page.size()}, {"/storage.js", script, storage_script.size()}};
    shell::EmbeddedAssets assets{entries, {}};
    shell::Context context = shell::testing::test_context();
    context.assets = &assets;
    std::optional<std::string> before;
    Deadline deadline;
    auto builder = shell::Builder::default_builder();
    builder
        .invoke_handler([&](shell::AppHandle& app, shell::Invoke& call) {
            // The command's name is not looked at, since this page makes a single call.
            const Json& value = std::get<Json>(call.body).at("before");
            before = value.is_string() ? value.get<std::string>() : "";
            call.responder.resolve(nullptr);
            app.exit(0);
            return true;
        })
        .setup([&](shell::AppHandle& app) -> shell::Unit {
            shell::WindowConfig window = *app.window_template("main");
            window.label = "vell-1";
            TRY_VOID(app.build_window(window));
            deadline.arm(app, 8);
            return {};
        });
    auto app = builder.build(std::move(context));
    if (!app || app->run([](shell::AppHandle&, const shell::RunEvent&) {}) != 0) return std::nullopt;
    return before;
}

// One run of the program as a process of its own (started by the test below): its page
// must have found what the earlier run stored.
TEST(AppWindow, DISABLED_StorageRun) {
    // The starting test sets this variable. Without it the test fails here and opens no window;
    // the DISABLED_ prefix keeps it out of ordinary runs.
    const char* expected = std::getenv("VELL_EXPECT_STORED");
    ASSERT_TRUE(expected);
    // An empty optional equals no string, so a failed run does not match even the empty
    // expectation.
    EXPECT_EQ(stored_before_run(), std::string(expected));
}

// Starts this same test binary twice, so the value has to pass through the disk and cannot survive
// in memory. The children make no Home of their own; they inherit the variables set by this one,
// and so share its folder although their process ids differ.
TEST(AppWindow, LocalStorageSurvivesARestartOfTheProcess) {
    Home home;
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    auto run = [&self](const char* expected) {
        // Set before the command starts, because the child gets its copy of the environment at
        // that moment.
        setenv("VELL_EXPECT_STORED", expected, 1);
        // The quotes keep a path with spaces in one piece. The filter picks the single disabled
        // test, which also needs the flag before it to run at all.
        std::string command = "'" + self + "' --gtest_also_run_disabled_tests --gtest_filter=AppWindow.DISABLED_StorageRun > /dev/null";
        return std::system(command.c_str());
    };
    // The order of the two runs matters: the first leaves behind the value that the second
    // expects. system gives 0 when the child exits with 0, which gtest does when its tests pass.
    EXPECT_EQ(run(""), 0) << "the first run finds nothing stored";
    EXPECT_EQ(run("device-1"), 0) << "the second run finds what the first stored";
    EXPECT_TRUE(std::filesystem::exists(home.root / "data" / "org.vell.test" / "webview"));
}

// The app page tries to take its window to another origin; the window keeps the app page.
const std::string leaving_page = R"(<!doctype html><script type="module" src="/leave.js"></script>)";
// Calls the host first and leaves after the answer, so the host's settle timer is running before
// the navigation begins.
const std::string leaving_script = R"JS(
const away = new URLSearchParams(location.search).get("away");
window.__VELL_SHELL__.invoke("leaving", {}).then(() => { location.href = away; });
)JS";

// The desktop's handler for http addresses, for this test: it writes down what it was given.
std::filesystem::path install_test_opener(const Home& home) {
    // The desktop looks for a user's own entries under the data folder and for default handlers
    // under the config folder, and Home has pointed both here. Home makes no folders, so they are
    // created before the files are written.
    std::filesystem::path applications = home.root / "data" / "applications";
    std::filesystem::create_directories(applications);
    std::filesystem::create_directories(home.root / "config");
    std::filesystem::path opened = home.root / "opened.txt";
    std::filesystem::path script = home.root / "opener.sh";
    // Each temporary stream is closed at the end of its statement, so the file is complete before
    // it is made executable or looked up. The script writes its first argument, which the %u in
    // the desktop entry fills with the address.
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > '" << opened.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::ofstream(applications / "vell-test-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/http;\n";
    std::ofstream(home.root / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=vell-test-opener.desktop\n";
    // The file does not exist yet; it appears when the opener is started.
    return opened;
}

TEST(AppWindow, NeverLeavesTheAppOrigin) {
    Home home;
    std::filesystem::path opened = install_test_opener(home);
    ForeignServer foreign;
    auto page = compress(leaving_page), script = compress(leaving_script);
    std::vector<shell::AssetEntry> entries{{"/index.html", page, leaving_page.size()}, {"/leave.js", script, leaving_script.size()}};
    shell::EmbeddedAssets assets{entries, {}};
    shell::Context context = shell::testing::test_context();
    context.assets = &assets;
    std::string url_after;
    // Two timers with different meanings: deadline ends a stuck run with 3, while settle ends a
    // good one with 0 after giving the refused navigation and the opener time to finish.
    Deadline deadline, settle;
    auto builder = shell::Builder::default_builder();
    builder
        .invoke_handler([&](shell::AppHandle& app, shell::Invoke& call) {
            call.responder.resolve(nullptr);
            // Armed when the page announces that it will leave. The wait of 1.5 seconds covers the
            // answer's way back, the attempt to navigate and the start of the opener script.
            settle.arm(app, 1.5, 0);
            return true;
        })
        .setup([&](shell::AppHandle& app) -> shell::Unit {
            shell::WindowConfig window = *app.window_template("main");
            window.label = "vell-1";
            window.url = "index.html?away=" + foreign.url + "away";
            TRY_VOID(app.build_window(window));
            deadline.arm(app, 8);
            return {};
        });
    auto app = builder.build(std::move(context));
    ASSERT_TRUE(app) << app.error();
    int code = app->run([&](shell::AppHandle& handle, const shell::RunEvent& event) {
        // Read during Exit, while the window still exists: this run ends through exit and not by
        // closing the window. If no address can be read, the empty string fails the check below.
        if (event.kind == shell::RunEventKind::Exit) url_after = handle.get_window("vell-1")->url().value_or("");
    });
    EXPECT_EQ(code, 0);
    // Compares the beginning only, because the query with the foreign address follows it.
    EXPECT_TRUE(url_after.starts_with("vell-app://localhost/index.html")) << url_after;
    // If the opener did not run, the file is missing, handed stays empty and the comparison fails.
    // getline drops the newline that echo added.
    std::ifstream in(opened);
    std::string handed;
    std::getline(in, handed);
    EXPECT_EQ(handed, foreign.url + "away") << "the address goes to the system's handler instead";
}

}  // namespace
