/*
 * Walks UTF-8 text one character at a time, both to trim white space and to lower-case. A byte
 * that cannot start or complete a sequence is stepped over as a unit of its own, so malformed text
 * does not stop either function. Trimming answers a view into the caller's text, which must
 * outlive it, while lower-casing builds a new string.
 */
#include "runner/unicode_text.h"

#include <locale.h>
#include <wctype.h>

#include <array>
#include <cstdint>

namespace vell {
namespace {

// A length of 1 with a code of 0x80 or more marks a byte that did not decode, since real
// characters from 0x80 up take at least two bytes. lower_case relies on this.
struct Decoded {
    char32_t code;
    std::size_t length;
};

// The character at `at`; invalid bytes decode as themselves so nothing is lost.
Decoded decode_at(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms, so
    // none of them may lead a sequence.
    if (lead >= 0x80 && lead < 0xC2) length = 1;
    // A sequence cut short by the end of the text gives up its lead byte alone, which also keeps
    // the loop below within the text.
    if (at + length > text.size()) return {lead, 1};
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {lead, 1};
        // Each continuation byte adds six bits: C3 89 starts as 3 and becomes 3 * 64 + 9 = 0xC9.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    return {code, length};
}

void encode(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool is_white_space(char32_t code) {
    constexpr std::array<char32_t, 9> singles = {0x20, 0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    if ((code >= 0x09 && code <= 0x0D) || (code >= 0x2000 && code <= 0x200A)) return true;
    for (char32_t single : singles)
        if (single == code) return true;
    return false;
}

// The lower-casing table of the C library's UTF-8 locale, independent of the program's locale.
locale_t utf8_locale() {
    // Created on first use and kept for the life of the process. newlocale answers null when the
    // locale is absent, and lower_case then leaves characters beyond ASCII unchanged.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        Decoded next = decode_at(text, begin);
        if (!is_white_space(next.code)) break;
        begin += next.length;
    }
    // The end moves only past characters that are not white space, so inner spaces survive: for "a
    // b  " it stops at 3. Text that is all white space leaves it at begin and gives an empty view.
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        Decoded next = decode_at(text, at);
        at += next.length;
        if (!is_white_space(next.code)) end = at;
    }
    return text.substr(begin, end - begin);
}

std::string lower_case(std::string_view text) {
    std::string lowered;
    lowered.reserve(text.size());
    locale_t locale = utf8_locale();
    for (std::size_t at = 0; at < text.size();) {
        Decoded next = decode_at(text, at);
        if (next.length == 1 && next.code >= 0x80) {
            lowered += text[at];  // a stray byte stays as it was
        } else {
            char32_t code = next.code;
            if (code < 0x80) code = (code >= 'A' && code <= 'Z') ? code + 32 : code;
            else if (locale) code = static_cast<char32_t>(towlower_l(static_cast<wint_t>(code), locale));
            encode(lowered, code);
        }
        at += next.length;
    }
    return lowered;
}

}  // namespace vell
