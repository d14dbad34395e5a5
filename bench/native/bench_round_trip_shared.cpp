// The real program's command round trip in one app window while a second app window, served
// by the same page process, keeps that process busy with a long script (back-to-back 50 ms
// tasks), against the same program with that one window only.
// Usage: bench_round_trip_shared busy|one   (prints {"round_trip_us": …})
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_probe.h"
#include "lib/run_app.h"
#include "lib/setup_app.h"

namespace {

WebKitWebView* find_web_view(GtkWidget* widget) {
    if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    WebKitWebView* found = nullptr;
    for (GList* child = children; child && !found; child = child->next) found = find_web_view(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

std::vector<WebKitWebView*> app_views() {
    std::vector<WebKitWebView*> views;
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window; window = window->next) {
        if (WebKitWebView* view = find_web_view(GTK_WIDGET(window->data))) views.push_back(view);
    }
    g_list_free(windows);
    return views;
}

// The program restores the windows of its stored layout at start: two app windows here.
void store_two_windows() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path folder = config ? std::filesystem::path(config) : std::filesystem::path(home ? home : ".") / ".config";
    folder /= "app.vell.desktop";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "windows.json")
        << R"({"open":[{"label":"vell-1","thread":null,"x":0,"y":0,"width":900,"height":700},)"
        << R"({"label":"vell-2","thread":null,"x":40,"y":40,"width":900,"height":700}],"last":null})";
}

// Tasks of 50 ms one after another, each queued by a message (no timer clamping between them).
constexpr const char* long_script =
    "(() => { const channel = new MessageChannel();"
    " channel.port1.onmessage = () => { const end = performance.now() + 50; while (performance.now() < end) {}"
    " channel.port2.postMessage(0); };"
    " channel.port2.postMessage(0); })();";

constexpr int round_trips = 200;
constexpr int warm_round_trips = 20;

}  // namespace

int main(int argc, char** argv) {
    const bool busy = argc > 1 && std::string(argv[1]) == "busy";
    if (busy) store_two_windows();
    shell::Builder builder = vell::assemble_app(shell::Builder::default_builder());
    builder.setup([busy](shell::AppHandle& app) -> shell::Unit {
        TRY_VOID(vell::setup_app(app));
        std::vector<WebKitWebView*> views = app_views();
        if (views.size() < (busy ? 2u : 1u)) return shell::fail("fewer app windows than the benchmark needs");
        WebKitWebView* measured = views[0];
        WebKitWebView* other = busy ? views[1] : nullptr;
        auto start = [&app, measured, other] {
            if (other) webkit_web_view_evaluate_javascript(other, long_script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
            bench::measure_round_trip(
                measured, "window.__VELL_SHELL__.invoke('window_is_lead', {})", round_trips,
                [&app](double micros) {
                    std::printf("{\"round_trip_us\": %.3f}\n", micros);
                    std::fflush(stdout);
                    app.exit(0);
                },
                warm_round_trips);
        };
        // Measured once every window has run its page's first script.
        auto* waiting = new int(other ? 2 : 1);
        for (WebKitWebView* view : {measured, other}) {
            if (!view) continue;
            bench::install_probe(view, [waiting, start] {
                if (--*waiting == 0) start();
            });
        }
        return {};
    });
    auto ended = vell::run_assembled(std::move(builder));
    if (!ended) std::fprintf(stderr, "%s\n", ended.error().c_str());
    return ended ? *ended : 101;
}
