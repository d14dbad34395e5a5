#include "runner/settings_text.h"

namespace vell {

std::string settings_text(const shell::Json& document) {
    // Replacing never meets anything here: every text came from valid JSON or from the page.
    return document.dump(2, ' ', false, shell::Json::error_handler_t::replace);
}

shell::Json parse_settings_text(std::string_view text) {
    // A byte order mark is not JSON white space; the runner script rejects it too.
    if (text.starts_with("\xEF\xBB\xBF")) return shell::Json::object();
    shell::Json value = shell::Json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return shell::Json::object();
    return value;
}

}  // namespace vell
