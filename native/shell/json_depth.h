#pragma once
// The nesting bound of every JSON text the program reads from outside (services, files, the
// page). Copying, writing and comparing values recurse once per level, on whichever thread
// holds them, so a value nested deeper than any stack can hold would end the program; past
// this depth the text is refused before a value is built.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json.h"
#include "result.h"

namespace shell {

inline constexpr std::size_t json_depth_limit = 128;

// The byte offset of the first "[" or "{" that opens a level past `most`; none when the text
// stays within it. Strings are skipped, so brackets inside them do not count. Linear, no
// allocation; the text need not be valid JSON.
std::optional<std::size_t> json_too_deep_at(std::string_view text, std::size_t most = json_depth_limit);

// The reader's failure for such a text.
std::string json_too_deep_text(std::size_t offset);

// The whole text as one JSON value (white space around it allowed), within the bound; a
// failure answers the JSON reader's own description.
Result<Json> read_json(std::string_view text);

// Whether a value built in memory stays within the bound (walked without recursion), so that
// writing it for the page cannot overflow a stack.
template <class J>
bool json_within_depth(const J& value, std::size_t most = json_depth_limit);

}  // namespace shell

#include "json_depth_walk.h"
