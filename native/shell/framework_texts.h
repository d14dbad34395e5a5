#pragma once
// The framework's own failure texts, as the page receives them.
#include <string>
#include <string_view>

namespace shell {

inline std::string command_not_found(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

inline std::string command_not_allowed(std::string_view name) {
    return "Command " + std::string(name) + " not allowed by ACL";
}

inline std::string setup_failure(std::string_view hook_error) {
    return "Failed to setup app: error encountered during setup hook: " + std::string(hook_error);
}

}  // namespace shell
