#pragma once
// Reason phrases of the HTTP status code registry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vell::http {

std::optional<std::string_view> registry_reason(uint16_t status);

// The code's phrase, or "<unknown status code>" when the registry has none.
std::string reason_phrase(uint16_t status);

}  // namespace vell::http
