#pragma once
// Notion identifiers: page ids as the page sends them, database ids as the API writes them.
#include <string>
#include <string_view>

#include "shell/json.h"

namespace vell::notion {

// Exactly 32 bytes, each an ASCII hexadecimal digit of either case (no dashes).
bool is_notion_id(std::string_view text);

// A JSON text with every "-" removed; the empty text for a missing value or another type.
std::string strip_dashes(const shell::Json* value);

// The member at a JSON pointer such as "/parent/database_id", or none when the path leads
// nowhere.
const shell::Json* member_at(const shell::Json& value, std::string_view pointer);

}  // namespace vell::notion
