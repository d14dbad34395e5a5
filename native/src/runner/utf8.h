#pragma once
// UTF-8 checks for the texts read from files and from the tools the runner control runs:
// a text that is not valid UTF-8 is treated as unreadable, as the other side of each file
// (the runner script) would treat it.
#include <string>
#include <string_view>

namespace vell {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// The bytes with every invalid sequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace vell
