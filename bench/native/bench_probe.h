#pragma once
// What both start-up benchmarks share: the clock the runner started them on, the probe that
// reports when the page's first script has run, and the round-trip loop run inside the page.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace bench {

inline double now_ms() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Milliseconds since bench/run started this process (VELL_BENCH_SPAWN_MS, same clock).
inline double since_spawn_ms() {
    const char* spawn = std::getenv("VELL_BENCH_SPAWN_MS");
    return spawn ? now_ms() - std::strtod(spawn, nullptr) : -1;
}

// The page's module script runs before DOMContentLoaded; the probe is installed at document
// start and reports then. It is the same in both programs.
inline constexpr const char* first_script_probe =
    "document.addEventListener('DOMContentLoaded', () => "
    "window.webkit.messageHandlers.vellbench.postMessage('first-script'), { once: true });";

// A body for webkit_web_view_call_async_javascript_function: `call` is an expression that
// starts one round trip and answers a promise. Answers microseconds per round trip, after
// `warm` round trips left out.
inline std::string round_trip_loop(const std::string& call, int count, int warm = 200) {
    return "const count = " + std::to_string(count) + ";\n"
           "const once = () => " + call + ";\n"
           "for (let i = 0; i < " + std::to_string(warm) + "; i++) await once().catch(() => {});\n"
           "const start = performance.now();\n"
           "for (let i = 0; i < count; i++) await once().catch(() => {});\n"
           "return (performance.now() - start) * 1000 / count;";
}

// Installs the first-script probe on a view that has not loaded its page yet.
inline void install_probe(WebKitWebView* view, std::function<void()> on_first_script) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* script = webkit_user_script_new(first_script_probe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(content, "vellbench");
    auto* callback = new std::function<void()>(std::move(on_first_script));
    g_signal_connect_data(content, "script-message-received::vellbench",
                          G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
                              (*static_cast<std::function<void()>*>(data))();
                          }),
                          callback, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
                          GConnectFlags(0));
}

// Runs the loop in the page and hands its figure (µs per round trip, or -1) to `done`.
inline void measure_round_trip(WebKitWebView* view, const std::string& call, int count, std::function<void(double)> done,
                               int warm = 200) {
    auto* callback = new std::function<void(double)>(std::move(done));
    std::string body = round_trip_loop(call, count, warm);
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(double)>> done(static_cast<std::function<void(double)>*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (!value) {
                std::fprintf(stderr, "round trip failed: %s\n", error ? error->message : "?");
                if (error) g_error_free(error);
                return (*done)(-1);
            }
            double micros = jsc_value_to_double(value);
            g_object_unref(value);
            (*done)(micros);
        },
        callback);
}

inline void report(double first_script_ms, double round_trip_us) {
    std::printf("{\"first_script_ms\": %.3f, \"round_trip_us\": %.3f}\n", first_script_ms, round_trip_us);
    std::fflush(stdout);
}

}  // namespace bench
