#pragma once
// The text form of windows.json: what the program writes and what it accepts back.
#include <string>
#include <string_view>

#include "shell/result.h"
#include "windows/layout.h"

namespace vell {

// Pretty-printed with two-space indentation, members in their fixed order, absent values as
// null, whole numbers with ".0", and no line feed after the final "}".
std::string layout_text(const Layout& layout);

// The object form and the array form of the root and of each entry; unknown members are
// skipped, a known member given twice or a value of the wrong type refuses the whole text.
shell::Result<Layout> parse_layout(std::string_view bytes);

}  // namespace vell
