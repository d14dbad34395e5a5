#include <cstdio>

#include "../origin.h"
#include "gtk_parts.h"

namespace shell::gtk {

namespace {
void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* backend = static_cast<GtkBackend*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path && std::string_view(path).starts_with(large_answer_path))
        return serve_large_answer(request, backend->large_answers(), std::string_view(path).substr(large_answer_path.size()));
    serve_asset(request, backend->context().assets);
}
}  // namespace

// Website data (localStorage, sessionStorage, IndexedDB, cookies) lives in a folder of the
// program's own, so it survives restarts and is shared by every window.
WebKitWebContext* make_web_context(GtkBackend& backend, const std::filesystem::path& website_data, bool automation) {
    std::string data = (website_data / "data").string();
    std::string cache = (website_data / "cache").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);

    WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(context);
    std::string cookie_file = (website_data / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(cookies, cookie_file.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    std::string scheme(app_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_app_request, &backend, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // Only pages of the app origin may show or load its files. Not "local": with file access
    // between files off, the engine treats a page of a local scheme as an origin apart even from
    // its own blob: addresses, and every read of a Blob the page made failed.
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());

    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        connect_automation(context, backend);
    }
    return context;
}

// Neither "Mac", "Windows", "Android" nor "iPhone" may appear: the page picks its key labels
// from the user agent.
WebKitSettings* make_settings(const Context& context, RenderingMode rendering) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, rendering == RenderingMode::Compositing
                                                                   ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                   : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    std::string agent = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) " +
                        context.config.package.product_name + "/" + context.config.package.version;
    webkit_settings_set_user_agent(settings, agent.c_str());
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // For tracing a page while developing: its console on the standard output stream.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, g_getenv("VELL_WEBVIEW_CONSOLE") != nullptr);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_mediasource(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    return settings;
}

RenderingMode rendering_for_display() {
    const char* environment = g_getenv("VELL_RENDERING");
    RenderingChoice choice = choose_rendering(environment ? environment : "", VELL_RENDERING_BUILD, display_gl_renderer());
    if (!choice.error.empty()) std::fprintf(stderr, "%s\n", choice.error.c_str());
    return choice.mode;
}

}  // namespace shell::gtk
