// The reference: a bare WebKitGTK window loading the same embedded page from a custom scheme,
// with the engine's own script message channel (a handler with reply) answering at once.
#include <gtk/gtk.h>

#include "bench_probe.h"
#include "shell/assets.h"
#include "tools/embedded_assets.h"

namespace {

// Built on the first call and kept until the process ends, so each request reads the same table.
// The generated hashes are copied into strings of their own because the constructor takes a vector
// of them.
const shell::EmbeddedAssets& assets() {
    static const shell::EmbeddedAssets table = [] {
        auto hashes = vell::generated::script_hashes();
        return shell::EmbeddedAssets(vell::generated::asset_table(), std::vector<std::string>(hashes.begin(), hashes.end()));
    }();
    return table;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto bytes = path ? assets().read(path) : std::nullopt;
    if (!bytes) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        return g_error_free(error);
    }
    // The engine may read the stream after this function has returned, so the bytes move into a
    // heap vector that the GBytes owns and deletes with its last reference.
    auto* plain = new std::vector<uint8_t>(std::move(*bytes));
    GBytes* body = g_bytes_new_with_free_func(plain->data(), plain->size(),
                                              [](gpointer data) { delete static_cast<std::vector<uint8_t>*>(data); }, plain);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    std::string type(shell::content_type_for(path));
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(body)), type.c_str());
    // Only the local references are dropped here; the request holds on to the stream, and the
    // stream to the bytes.
    g_object_unref(stream);
    g_bytes_unref(body);
}

// Ignores what the message says, so the measured time is that of the channel itself. The answer is
// made in the message's own script context, and TRUE tells the engine that the reply has been
// dealt with here.
gboolean answer_at_once(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    JSCValue* value = jsc_value_new_from_json(jsc_value_get_context(message), "{\"ok\":true,\"value\":true}");
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "vell-app", serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "vell-app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "vell-app");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The name has to match in three places: here, in the signal's detail below, and in the script
    // expression that posts the message.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(answer_at_once), nullptr);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 760);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    // Has to come before the load: a script injected at document start only reaches documents
    // loaded after it was added.
    bench::install_probe(view, [view] {
        // Read before the loop starts, so the 2000 round trips do not count towards it, and
        // captured by value because this callback has returned by the time the figure arrives.
        double first_script = bench::since_spawn_ms();
        bench::measure_round_trip(view, "window.webkit.messageHandlers.bare.postMessage({cmd: 'window_is_lead', args: '{}'})",
                                  2000, [first_script](double micros) {
                                      bench::report(first_script, micros);
                                      gtk_main_quit();
                                  });
    });
    webkit_web_view_load_uri(view, "vell-app://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
