#include "../window_url.h"
#include "gtk_parts.h"

namespace shell::gtk {

namespace {

std::string request_uri(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    return uri ? uri : "";
}

// A primary-button link click with Ctrl or Shift held (and neither Alt nor Meta) asks for the
// link outside the window.
bool modified_link_click(WebKitNavigationAction* action) {
    if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) return false;
    if (webkit_navigation_action_get_mouse_button(action) != 1) return false;
    guint modifiers = webkit_navigation_action_get_modifiers(action);
    if (modifiers & (GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK)) return false;
    return modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
}

bool hand_to_system(WebKitPolicyDecision* decision, const std::string& uri) {
    open_with_system(uri);
    webkit_policy_decision_ignore(decision);
    return true;
}

bool loads_in_view(const std::string& uri) {
    return uri.starts_with("http:") || uri.starts_with("https:") || is_app_url(uri) || uri.starts_with("about:") ||
           uri.starts_with("data:") || uri.starts_with("blob:");
}

// Frames of an app page may show other sites (page sheets), so a navigation is let through
// here unless it is meant for the system; whether the top frame leaves the app origin is
// decided on the response, where the main frame is known. Other schemes are dropped.
gboolean decide_navigation(WebKitPolicyDecision* decision) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    std::string uri = request_uri(action);
    if (opens_with_system(uri) && modified_link_click(action)) return hand_to_system(decision, uri);
    if (loads_in_view(uri)) return FALSE;
    if (opens_with_system(uri)) return hand_to_system(decision, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// target="_blank" and window.open: never a new web view; the system opens what it can.
gboolean decide_new_window(WebKitPolicyDecision* decision) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    std::string uri = request_uri(webkit_navigation_policy_decision_get_navigation_action(navigation));
    open_with_system(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// An app window never shows another origin in its top frame: the address goes to the system.
// A view the WebDriver created goes wherever the driver sends it.
gboolean decide_response(GtkWindowRecord& record, WebKitPolicyDecision* decision) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!record.app_page || record.automation || !webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* raw = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    std::string uri = raw ? raw : "";
    if (is_app_url(uri)) return FALSE;
    return hand_to_system(decision, uri);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto& record = *static_cast<GtkWindowRecord*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: return decide_navigation(decision);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: return decide_new_window(decision);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: return decide_response(record, decision);
    default: return FALSE;
    }
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// A failed attempt to leave the app origin keeps the app page, rather than an error page, in
// the window.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError*, gpointer data) {
    auto& record = *static_cast<GtkWindowRecord*>(data);
    return record.app_page && !record.automation && uri && !is_app_url(uri);
}

}  // namespace

void connect_navigation_policy(GtkWindowRecord& record) {
    g_signal_connect(record.view, "decide-policy", G_CALLBACK(on_decide_policy), &record);
    g_signal_connect(record.view, "create", G_CALLBACK(on_create), &record);
    g_signal_connect(record.view, "load-failed", G_CALLBACK(on_load_failed), &record);
}

}  // namespace shell::gtk
