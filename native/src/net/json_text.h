#pragma once
// JSON as the connectors exchange it: parsed with the reader's own error text, written compactly
// with object members in ascending byte order.
#include <string>

#include "shell/json.h"
#include "shell/result.h"

namespace vell::net {

// The whole text must be one JSON value (white space around it allowed), nested no deeper than
// shell::json_depth_limit; a failure answers the JSON reader's own description, unchanged.
shell::Result<shell::Json> parse_json(const std::string& text);

std::string compact_json(const shell::Json& value);

}  // namespace vell::net
