/*
 * Checks and normalises Notion ids and looks up nested JSON members. A dashed id has to go through
 * strip_dashes before is_notion_id can accept it.
 */
#include "notion/notion_ids.h"

#include <algorithm>

namespace vell::notion {

bool is_notion_id(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::string strip_dashes(const shell::Json* value) {
    if (!value || !value->is_string()) return "";
    std::string text = value->get<std::string>();
    std::erase(text, '-');
    return text;
}

// The answer points into value and must not outlive it. For "/parent/database_id" the first round
// takes "parent" and leaves "/database_id"; only objects are entered, never arrays.
const shell::Json* member_at(const shell::Json& value, std::string_view pointer) {
    const shell::Json* at = &value;
    while (!pointer.empty()) {
        pointer.remove_prefix(1);  // the "/"
        std::string_view name = pointer.substr(0, pointer.find('/'));
        pointer.remove_prefix(name.size());
        if (!at->is_object()) return nullptr;
        auto found = at->find(name);
        if (found == at->end()) return nullptr;
        at = &*found;
    }
    return at;
}

}  // namespace vell::notion
