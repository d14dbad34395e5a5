// The real program, started as usual, reporting when its first app window's page has run its
// first script and how long one trivial command takes from the page and back.
#include <gtk/gtk.h>

#include "bench_probe.h"
#include "lib/run_app.h"
#include "lib/setup_app.h"

namespace {

// Searches depth first and stops at the first web view. The list of children belongs to the caller
// and is freed, while the widgets in it are only borrowed.
WebKitWebView* find_web_view(GtkWidget* widget) {
    if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    WebKitWebView* found = nullptr;
    for (GList* child = children; child && !found; child = child->next) found = find_web_view(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

// Takes the first toplevel, in GTK's order, that contains a web view; toplevels without one are
// passed over. Null when there is none.
WebKitWebView* first_app_view() {
    GList* windows = gtk_window_list_toplevels();
    WebKitWebView* found = nullptr;
    for (GList* window = windows; window && !found; window = window->next) found = find_web_view(GTK_WIDGET(window->data));
    g_list_free(windows);
    return found;
}

}  // namespace

int main() {
    shell::Builder builder = vell::assemble_app(shell::Builder::default_builder());
    builder.setup([](shell::AppHandle& app) -> shell::Unit {
        // The app's own setup runs first, because the search below can only find windows that
        // already exist. Its failure ends this setup too.
        TRY_VOID(vell::setup_app(app));
        WebKitWebView* view = first_app_view();
        if (!view) return shell::fail("no app window to measure");
        bench::install_probe(view, [&app, view] {
            // Taken before the round trips begin, so they do not add to the start-up figure.
            double first_script = bench::since_spawn_ms();
            bench::measure_round_trip(view, "window.__VELL_SHELL__.invoke('window_is_lead', {})", 2000,
                                      [&app, first_script](double micros) {
                                          bench::report(first_script, micros);
                                          app.exit(0);
                                      });
        });
        return {};
    });
    auto ended = vell::run_assembled(std::move(builder));
    if (!ended) std::fprintf(stderr, "%s\n", ended.error().c_str());
    // A run that ended with an error prints its text and exits with 101; otherwise the program's
    // own exit code is passed on.
    return ended ? *ended : 101;
}
