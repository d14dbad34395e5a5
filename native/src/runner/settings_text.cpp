#include "runner/settings_text.h"

#include <cmath>
#include <vector>

#include "shell/json_depth.h"

namespace vell {
namespace {

std::string scalar_text(const shell::Json& value) {
    // Replacing never meets anything here: every text came from valid JSON or from the page.
    return value.dump(-1, ' ', false, shell::Json::error_handler_t::replace);
}

// Two spaces a level down to settings_indented_levels, then the rest of the value compact,
// so the text stays linear in the document's size whatever its shape.
void write_value(std::string& out, const shell::Json& value, std::size_t level) {
    if (!value.is_structured() || value.empty() || level >= settings_indented_levels) {
        out += scalar_text(value);
        return;
    }
    const std::string inner(2 * (level + 1), ' ');
    const bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto member = value.begin(); member != value.end(); ++member) {
        if (!first) out += ",\n";
        first = false;
        out += inner;
        if (object) {
            out += scalar_text(shell::Json(member.key()));
            out += ": ";
        }
        write_value(out, *member, level + 1);
    }
    out += '\n';
    out.append(2 * level, ' ');
    out += object ? '}' : ']';
}

// 1e400 reads as infinity, which JSON cannot hold: writing it back would turn it into null.
bool has_number_out_of_range(const shell::Json& document) {
    std::vector<const shell::Json*> pending{&document};
    while (!pending.empty()) {
        const shell::Json* node = pending.back();
        pending.pop_back();
        if (node->is_number_float() && !std::isfinite(node->get<double>())) return true;
        if (node->is_structured())
            for (const shell::Json& child : *node) pending.push_back(&child);
    }
    return false;
}

bool only_white_space(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::string settings_text(const shell::Json& document) {
    std::string out;
    write_value(out, document, 0);
    return out;
}

shell::Result<shell::Json> settings_document(std::string_view text) {
    // Nothing to lose in an empty file (a write cut short before any byte).
    if (only_white_space(text)) return shell::Json::object();
    // A byte order mark is not JSON white space; the runner script rejects it too.
    if (text.starts_with("\xEF\xBB\xBF")) return shell::fail("a byte order mark before the JSON");
    TRY(shell::Json value, shell::read_json(text));
    if (has_number_out_of_range(value)) return shell::fail("a number out of range");
    if (!value.is_object()) return shell::Json::object();
    return value;
}

shell::Json parse_settings_text(std::string_view text) { return settings_document(text).value_or(shell::Json::object()); }

}  // namespace vell
