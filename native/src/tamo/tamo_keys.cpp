/*
 * Takes the four CRM connection values out of the device's provider map and gives them out only as
 * a complete set, so no caller meets a partly filled one.
 */
#include "tamo/tamo_keys.h"

#include "secrets/provider_keys.h"

namespace vell::tamo {

std::optional<std::string> string_by_key(const shell::Json& map, std::string_view name) {
    if (!map.is_object()) return std::nullopt;
    auto member = map.find(name);
    if (member == map.end()) return std::nullopt;
    return usable_key(*member);
}

std::optional<TamoKeys> tamo_keys_from(const shell::Json& providers) {
    auto url = string_by_key(providers, "tamo_url");
    auto anon_key = string_by_key(providers, "tamo_anon_key");
    auto email = string_by_key(providers, "tamo_email");
    auto password = string_by_key(providers, "tamo_password");
    if (!url || !anon_key || !email || !password) return std::nullopt;
    while (!url->empty() && url->back() == '/') url->pop_back();
    // Request paths begin with "/" and are appended to the url, so a slash left at its end would
    // be doubled.
    return TamoKeys{*url, *anon_key, *email, *password};
}

std::optional<TamoKeys> load_tamo_keys() { return tamo_keys_from(read_providers()); }

bool tamo_available() { return load_tamo_keys().has_value(); }

}  // namespace vell::tamo
