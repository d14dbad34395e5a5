#include "net/json_text.h"

namespace vell::net {

shell::Result<shell::Json> parse_json(const std::string& text) {
    try {
        return shell::Json::parse(text);
    } catch (const shell::Json::exception& error) {
        return shell::fail(error.what());
    }
}

std::string compact_json(const shell::Json& value) {
    return value.dump(-1, ' ', false, shell::Json::error_handler_t::replace);
}

}  // namespace vell::net
