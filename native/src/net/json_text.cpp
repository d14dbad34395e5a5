#include "net/json_text.h"

#include "shell/json_depth.h"

namespace vell::net {

shell::Result<shell::Json> parse_json(const std::string& text) {
    return shell::read_json(text);
}

std::string compact_json(const shell::Json& value) {
    // Invalid UTF-8 inside a string is written as U+FFFD; the default handler would throw instead.
    return value.dump(-1, ' ', false, shell::Json::error_handler_t::replace);
}

}  // namespace vell::net
