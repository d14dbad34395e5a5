// The memory reference: a bare program with N WebKitGTK windows on the same embedded page,
// built the way the program builds its app windows: later views related to the first (one
// page process), one settings object given at construction, the rendering mode the program's
// rule picks for this display. It only stands; bench/memory/run measures it from outside.
// Usage: bench_memory_bare <windows>
#include <gtk/gtk.h>

#include <cstdlib>

#include "shell/assets.h"
#include "shell/gtk/gtk_parts.h"
#include "tools/embedded_assets.h"

namespace {

const shell::EmbeddedAssets& assets() {
    static const shell::EmbeddedAssets table = [] {
        auto hashes = vell::generated::script_hashes();
        return shell::EmbeddedAssets(vell::generated::asset_table(), std::vector<std::string>(hashes.begin(), hashes.end()));
    }();
    return table;
}

void serve(WebKitURISchemeRequest* request, gpointer) { shell::gtk::serve_asset(request, &assets()); }

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    int windows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "vell-app", serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "vell-app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "vell-app");

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, shell::gtk::rendering_for_display() == shell::RenderingMode::Compositing
                                                                   ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                   : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitWebView* first = nullptr;
    for (int i = 0; i < windows; ++i) {
        auto* view = WEBKIT_WEB_VIEW(first ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, "settings", settings, nullptr)
                                           : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
        if (!first) first = view;
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
        webkit_web_view_load_uri(view, "vell-app://localhost/index.html");
        gtk_widget_show_all(window);
    }
    gtk_main();
    return 0;
}
