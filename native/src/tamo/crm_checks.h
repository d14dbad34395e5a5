#pragma once
// Argument checks of the CRM commands: pure, with fixed allow-lists and fixed limits, run before
// any key is read or any request is made.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/json.h"

namespace vell::tamo {

// 32 hexadecimal digits of either case, with any number of dashes anywhere.
bool is_uuid(std::string_view text);

// At most `most` characters and no control character but the line feed (U+0000-U+001F,
// U+007F-U+009F are refused).
bool is_clean_text(std::string_view text, std::size_t most);

bool is_bad_link(const std::optional<std::string>& link);

// Only ASCII letters and digits, "-" and ":" (the length is checked by the command).
bool is_source_ref(std::string_view text);

bool is_bad_payload(const std::optional<shell::Json>& payload);

inline constexpr std::size_t subject_limit = 300;
inline constexpr std::size_t body_limit = 4000;
inline constexpr std::size_t link_limit = 2000;
inline constexpr std::size_t source_ref_limit = 120;  // bytes
inline constexpr std::size_t payload_limit = 4000;    // bytes of compact JSON

}  // namespace vell::tamo
