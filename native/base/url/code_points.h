#pragma once
// UTF-8 and code points: the URL Standard reads its input as code points and writes bytes.
#include <string>
#include <string_view>

namespace vell::url {

inline constexpr char32_t replacement_character = 0xFFFD;

// Decodes UTF-8; every malformed sequence becomes one U+FFFD, as the Encoding Standard's
// decoder does, so any byte string reads as some text.
std::u32string decode_utf8(std::string_view bytes);
void append_utf8(std::string& out, char32_t code_point);
std::string encode_utf8(std::u32string_view code_points);

inline bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex_digit(char32_t c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool is_ascii_alphanumeric(char32_t c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
inline char32_t ascii_lower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
inline int hex_value(char32_t c) {
    if (is_ascii_digit(c)) return static_cast<int>(c - '0');
    return static_cast<int>(ascii_lower(c) - 'a') + 10;
}

}  // namespace vell::url
