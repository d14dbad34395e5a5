#include "framework_texts.h"
#include "permissions.h"

namespace shell {

namespace {
constexpr std::string_view plugin_prefix = "plugin:";
}

PermissionLayer::PermissionLayer(Grants grants, std::string app_origin)
    : grants_(std::move(grants)), app_origin_(std::move(app_origin)) {}

// Nothing is granted to another origin: neither framework commands nor the program's own.
// The program's own commands carry no "plugin:" prefix and are in no grant; the app origin
// may call them all.
std::optional<std::string> PermissionLayer::check(std::string_view command, std::string_view origin) const {
    if (origin != app_origin_) return command_not_allowed(command);
    bool framework_command = command.starts_with(plugin_prefix);
    if (framework_command && !grants_.commands.contains(std::string(command))) return command_not_allowed(command);
    return std::nullopt;
}

bool PermissionLayer::in_scope(std::string_view command, std::string_view url) const {
    auto scope = grants_.scopes.find(std::string(command));
    if (scope == grants_.scopes.end()) return false;
    for (const std::string& pattern : scope->second.deny)
        if (scope_pattern_matches(pattern, url)) return false;
    for (const std::string& pattern : scope->second.allow)
        if (scope_pattern_matches(pattern, url)) return true;
    return false;
}

}  // namespace shell
