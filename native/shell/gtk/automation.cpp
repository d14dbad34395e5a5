/*
 * Lets a WebDriver session drive the program: when a session starts, it is given the application's
 * name and a handler through which the backend supplies the web view to control.
 */
#include "gtk_parts.h"

namespace shell::gtk {

namespace {
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer backend) {
    return static_cast<GtkBackend*>(backend)->create_automation_view();
}

// The driver matches its browserName capability against this name.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* backend = static_cast<GtkBackend*>(data);
    const PackageInfo& package = backend->context().config.package;
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, package.product_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    // The session keeps its own reference, so the local one is released.
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), backend);
}
}  // namespace

// The backend is passed as a bare pointer to both signals, so it must outlive the context and its
// sessions.
void connect_automation(WebKitWebContext* context, GtkBackend& backend) {
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &backend);
}

}  // namespace shell::gtk
