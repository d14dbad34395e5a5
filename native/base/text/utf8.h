#pragma once
// UTF-8 as the program reads it: a check for texts that must be valid (a settings file that is
// not is unreadable, as the runner script would find it), and the one lossy decoder of the
// program (HTTP bodies, names, tool output), with the Encoding Standard's rule: each maximal
// ill-formed part becomes one U+FFFD.
#include <string>
#include <string_view>

namespace vell {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// The bytes with every invalid sequence (its longest prefix that could still begin a valid one,
// or else its one byte) replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace vell
