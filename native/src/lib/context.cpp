/*
 * Assembles the application context from constants and build settings. The helpers each fill one
 * part, and build_app_context joins them with the permission grants and the embedded assets. The
 * updater address is derived from the back-end address, so the two always name the same project.
 */
#include "lib/context.h"

#include "build_settings.h"
#include "lib/grants.h"

namespace vell {

namespace {

shell::PackageInfo package_info() {
    return {
        .product_name = "Vell",
        .version = "0.3.48",
        .description = "Threads where people and AI agents work together",
        .package_name = "vell-app",
        .authors = {},
        .identifier = app_identifier,
    };
}

// Never opened itself: every app window ("vell-N") is built from it with its own label and URL.
shell::WindowConfig main_window_template() {
    // The minimum size must stay at or below the initial one in both directions; 720 by 480 fits
    // within 1100 by 760.
    shell::WindowConfig window;
    window.label = "main";
    window.url = "index.html";
    window.title = "Vell";
    window.inner_size = {1100, 760};
    window.min_inner_size = shell::LogicalSize{720, 480};
    // Keeps the template from being created as a window of its own under the label "main".
    window.create = false;
    // The page handles drops itself: sidebar reordering and files dropped on a thread.
    window.drag_drop_enabled = false;
    return window;
}

shell::BuildSettings build_settings() {
    return {
        .dev_url = "http://localhost:1420/",
        .frontend_dist = "../web/dist",
        .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"},
    };
}

shell::Json plugin_settings() {
    // Links arrive in two forms: the "vell" scheme, on desktop and mobile, and on mobile also
    // https addresses on the web domain whose path starts with /t/ or /fr/t/. A new page language
    // with its own prefix needs an entry in pathPrefix. Json::array states each list outright, so
    // a single scheme is still a list of one.
    const std::string web_domain = build::web_domain;
    return {
        {"deep-link",
         {
             {"desktop", {{"schemes", shell::Json::array({"vell"})}}},
             {"mobile",
              shell::Json::array({
                  {{"appLink", false}, {"scheme", shell::Json::array({"vell"})}},
                  {{"host", web_domain}, {"pathPrefix", shell::Json::array({"/t/", "/fr/t/"})}, {"scheme", shell::Json::array({"https"})}},
              })},
         }},
        {"updater",
         {
             {"endpoints", shell::Json::array({updater_endpoint(build::backend_url)})},
             {"pubkey", build::updater_pubkey},
         }},
    };
}

}  // namespace

std::string updater_endpoint(std::string_view backend_url) {
    // Trailing slashes are all dropped because the appended path brings its own; a base ending in
    // "//" gives the same result as one ending in none. An empty base ends the loop at once and
    // leaves just the path.
    std::string base(backend_url);
    while (base.ends_with('/')) base.pop_back();
    return base + "/storage/v1/object/public/releases/latest.json";
}

shell::Context build_app_context(const shell::EmbeddedAssets& assets) {
    shell::Context context;
    context.config.package = package_info();
    context.config.windows = {main_window_template()};
    context.config.build = build_settings();
    context.config.content_security_policy = std::nullopt;
    context.config.plugins = plugin_settings();
    context.grants = app_grants();
    // Only the address is stored, so the assets must outlive the context and every use of it.
    context.assets = &assets;
    return context;
}

}  // namespace vell
