#pragma once
// The text form of runner.json, shared with the runner script: members in byte order of their
// keys, two-space indentation, only what JSON requires escaped, no line feed after the end.
#include <string>
#include <string_view>

#include "shell/json.h"
#include "shell/result.h"

namespace vell {

// Levels past this one are written on one line: the indentation of a value nested n levels
// deep costs 2n bytes a line, so indenting every level would make the text grow with the
// square of the depth.
inline constexpr std::size_t settings_indented_levels = 16;

std::string settings_text(const shell::Json& document);

// The document a file's text holds: the object it is; the empty object for the empty file and
// for a root that is not an object. An error text for anything this program cannot read
// without losing part of it: not JSON, trailing text, a byte order mark, nesting past the
// reader's bound, a number out of range.
shell::Result<shell::Json> settings_document(std::string_view text);

// The same, with every unreadable text read as the empty object. The last of a repeated key
// counts.
shell::Json parse_settings_text(std::string_view text);

}  // namespace vell
