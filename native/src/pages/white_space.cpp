/*
 * Trims text by repeatedly measuring the white space character at one end and cutting that many
 * bytes, until the measure is 0. Table entries are matched whole, so a character of several bytes
 * is removed completely or not at all.
 */
#include "pages/white_space.h"

#include <array>

namespace vell {

namespace {

// The White_Space characters beyond ASCII, as UTF-8.
constexpr std::array<std::string_view, 19> wide_white_space{
    "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool is_ascii_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of the white space character that `text` starts (or ends) with, or 0.
std::size_t leading_white_space(std::string_view text) {
    if (!text.empty() && is_ascii_white_space(text.front())) return 1;
    for (auto space : wide_white_space)
        if (text.starts_with(space)) return space.size();
    return 0;
}

std::size_t trailing_white_space(std::string_view text) {
    if (!text.empty() && is_ascii_white_space(text.back())) return 1;
    for (auto space : wide_white_space)
        if (text.ends_with(space)) return space.size();
    return 0;
}

}  // namespace

// The answer is a view into the given text and is valid only as long as that text. Text of nothing
// but white space is used up by the first loop and comes back empty.
std::string_view trim_white_space(std::string_view text) {
    while (std::size_t n = leading_white_space(text)) text.remove_prefix(n);
    while (std::size_t n = trailing_white_space(text)) text.remove_suffix(n);
    return text;
}

}  // namespace vell
