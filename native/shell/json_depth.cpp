/*
 * Counts a text's open brackets before the JSON library parses it, so that read_json answers both
 * excess depth and a parser exception as a failed Result.
 */
#include "json_depth.h"

namespace shell {

std::optional<std::size_t> json_too_deep_at(std::string_view text, std::size_t most) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // Steps over the escaped character, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        else if (c == '[' || c == '{') {
            if (++depth > most) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 is ignored, as the unsigned count would wrap.
            --depth;
        }
    }
    return std::nullopt;
}

std::string json_too_deep_text(std::size_t offset) {
    return "parse error at byte " + std::to_string(offset + 1) + ": nesting deeper than " +
           std::to_string(json_depth_limit) + " levels";
}

Result<Json> read_json(std::string_view text) {
    if (auto at = json_too_deep_at(text)) return fail(json_too_deep_text(*at));
    try {
        return Json::parse(text);
    } catch (const Json::exception& error) {
        return fail(error.what());
    }
}

}  // namespace shell
