#pragma once
// The text form of runner.json, shared with the runner script: members in byte order of their
// keys, two-space indentation, only what JSON requires escaped, no line feed after the end.
#include <string>
#include <string_view>

#include "shell/json.h"

namespace vell {

std::string settings_text(const shell::Json& document);

// The document a file's text holds: the object it is, or the empty object for anything else
// (text that is not JSON, trailing text, a root that is not an object). The last of a
// repeated key counts.
shell::Json parse_settings_text(std::string_view text);

}  // namespace vell
