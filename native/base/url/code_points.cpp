/*
 * Converts between UTF-8 bytes and code points for the URL code. Decoding first repairs the bytes
 * and then unpacks them without further checks; encoding goes one code point at a time through a
 * single append function, which other URL code also uses directly.
 */
#include "code_points.h"

#include "base/text/utf8.h"

namespace vell::url {

std::u32string decode_utf8(std::string_view bytes) {
    // The program's one lossy decoder makes the text valid; its code points are then read off.
    const std::string text = decode_utf8_lossy(bytes);
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The repaired text is well-formed, so the lead byte alone gives the length and the reads
        // at i + k stay in bounds. The mask 0x7F >> length keeps the lead's payload: E2 82 AC
        // gives 2, then 0x82, then U+20AC.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) code_point = (code_point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(code_point);
        i += length;
    }
    return out;
}

// Expects a value up to U+10FFFF; the four-byte branch does not check the upper end.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // Surrogates have no UTF-8 form. The replacement also takes three bytes, so the branch
        // stays right.
        if (c >= 0xD800 && c <= 0xDFFF) c = replacement_character;
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode_utf8(std::u32string_view code_points) {
    std::string out;
    out.reserve(code_points.size());
    for (char32_t c : code_points) append_utf8(out, c);
    return out;
}

}  // namespace vell::url
