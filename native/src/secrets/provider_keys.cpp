/*
 * Takes the "providers" object out of the runner settings and derives key names and usable keys
 * from it. Each lookup goes through read_providers, so nothing is kept here between calls and the
 * warning is passed on each time.
 */
#include "secrets/provider_keys.h"

#include "runner/runner_settings.h"
#include "runner/unicode_text.h"
#include "secrets/warn_once.h"

namespace vell {

shell::Json read_providers() {
    shell::Json settings = read_runner_settings();
    warn_once(keychain_missing_warning);
    auto providers = settings.find("providers");
    if (providers == settings.end() || !providers->is_object()) return shell::Json::object();
    return std::move(*providers);
}

// A name listed here may still give none from provider_key, which checks the value as well.
std::vector<std::string> provider_key_names() {
    const shell::Json providers = read_providers();  // held: items() of a temporary would dangle
    std::vector<std::string> names;
    for (const auto& [name, value] : providers.items()) names.push_back(name);
    return names;
}

std::optional<std::string> usable_key(const shell::Json& value) {
    if (!value.is_string()) return std::nullopt;
    std::string_view trimmed = trim_white_space(value.get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    // The trimmed view points into the stored value, so the answer is a copy that can outlive the
    // document.
    return std::string(trimmed);
}

std::optional<std::string> provider_key(std::string_view name) {
    shell::Json providers = read_providers();
    auto value = providers.find(std::string(name));
    if (value == providers.end()) return std::nullopt;
    return usable_key(*value);
}

}  // namespace vell
