#pragma once
// The provider and connector keys this device holds: the member "providers" of runner.json,
// where the runner script reads them too. There is no system key store on this platform.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.h"

namespace vell {

inline constexpr std::string_view keychain_missing_warning = "no macOS keychain on this system";

// Every member of "providers", names and values as stored, in byte order of the names; empty
// when it is missing or not an object. Warns once that the keys live in runner.json.
shell::Json read_providers();

// The names of every member of "providers", whatever their values, in byte order (the runner
// status lists them).
std::vector<std::string> provider_key_names();

// The key's text trimmed, when the name (matched exactly) holds a text that is not blank.
std::optional<std::string> provider_key(std::string_view name);

// What a stored value counts as: a text that is not blank after trimming, trimmed.
std::optional<std::string> usable_key(const shell::Json& value);

}  // namespace vell
