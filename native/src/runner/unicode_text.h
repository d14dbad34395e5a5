#pragma once
// Text rules over UTF-8 that follow Unicode rather than ASCII, as the runner script does with
// the same values: keys are trimmed of any Unicode white space, device names lower-cased.
#include <string>
#include <string_view>

namespace vell {

// Without the characters of the Unicode White_Space property at both ends.
std::string_view trim_white_space(std::string_view text);

// Every character lower-cased by its simple Unicode case mapping.
std::string lower_case(std::string_view text);

}  // namespace vell
