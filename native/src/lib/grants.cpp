#include "lib/grants.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "shell/plugins/url_scope.h"

namespace vell {

namespace {

struct ModuleGrant {
    std::string_view module;
    std::initializer_list<std::string_view> commands;
};

// The framework core's default sets (app, event, image, menu, path, resources, tray, webview,
// window getters), the badge count, and the default sets of the HTTP, notification, opener,
// process and updater plug-ins. The deep-link plug-in and every window setter but the badge
// count are left out on purpose: windows are opened, focused and led through the program's own
// commands.
const ModuleGrant granted[] = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
             "supports_multiple_windows", "framework_version", "version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"http", {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
              "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
              "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
                      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
                      "register_action_types", "register_listener", "remove_active", "remove_listener",
                      "request_permission", "show"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"process", {"exit", "restart"}},
    {"resources", {"close"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
              "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
              "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
                "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
                "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
                "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
                "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier",
                "set_badge_count", "theme", "title"}},
};

std::string full_name(std::string_view module, std::string_view command) {
    return "plugin:" + std::string(module) + "|" + std::string(command);
}

}  // namespace

shell::Grants app_grants() {
    shell::Grants grants;
    for (const ModuleGrant& module : granted)
        for (std::string_view command : module.commands) grants.commands.insert(full_name(module.module, command));

    // Link previews and model lists fetch through the native side: any https address, and plain
    // http to this machine's own servers, where local model servers answer.
    for (std::string_view command : {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"})
        grants.scopes[full_name("http", command)] = shell::Scope{shell::web_fetch_patterns, {}};
    // The system opens mail, telephone and web addresses; nothing else (no file: addresses).
    for (std::string_view command : {"open_url", "reveal_item_in_dir"})
        grants.scopes[full_name("opener", command)] = shell::Scope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}};
    return grants;
}

}  // namespace vell
