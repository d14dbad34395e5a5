#pragma once
// The CRM connection keys, read afresh from the device's provider keys on every call.
#include <optional>
#include <string>
#include <string_view>

#include "shell/json.h"

namespace vell::tamo {

struct TamoKeys {
    std::string url;  // trimmed, every "/" at its end removed; may be empty
    std::string anon_key;
    std::string email;
    std::string password;
};

// The member as trimmed text; none when it is missing, not a JSON text, or blank.
std::optional<std::string> string_by_key(const shell::Json& map, std::string_view name);

// The keys from a provider key map; none unless all four count.
std::optional<TamoKeys> tamo_keys_from(const shell::Json& providers);

std::optional<TamoKeys> load_tamo_keys();

// Command `tamo_available`: whether the device holds all four keys. No request is made.
bool tamo_available();

}  // namespace vell::tamo
