/*
 * Percent-encodes text for the different parts of a URL and decodes it again. Encoding asks a set,
 * code point by code point, whether to escape, and then works on the UTF-8 bytes; decoding works
 * on bytes alone and leaves the reading of UTF-8 to its caller. "%" is in none of the sets, so
 * escapes already in the input pass through unchanged.
 */
#include "percent_encoding.h"

#include "code_points.h"

namespace vell::url {

namespace {

bool in_c0_control_set(char32_t c) { return c <= 0x1F || c > 0x7E; }

// Built on the control set, not the fragment set, so "`" stays as it is in a query.
bool in_query_set(char32_t c) {
    return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}

bool in_path_set(char32_t c) {
    return in_query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}

}  // namespace

bool in_encode_set(char32_t c, EncodeSet set) {
    switch (set) {
        case EncodeSet::c0_control:
            return in_c0_control_set(c);
        case EncodeSet::fragment:
            return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
        case EncodeSet::query:
            return in_query_set(c);
        case EncodeSet::special_query:
            return in_query_set(c) || c == '\'';
        case EncodeSet::path:
            return in_path_set(c);
        case EncodeSet::userinfo:
            // The range from "[" to "^" covers "[", "\", "]" and "^".
            return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
                   (c >= '[' && c <= '^') || c == '|';
    }
    // Reached just for a value outside the enum; escaping is then the answer.
    return true;
}

void append_percent_encoded(std::string& out, char32_t c, EncodeSet set) {
    if (!in_encode_set(c, set)) {
        append_utf8(out, c);
        return;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string bytes;
    append_utf8(bytes, c);
    // One code point can give several escapes: U+00E9 becomes "%C3%A9".
    for (unsigned char byte : bytes) {
        out.push_back('%');
        out.push_back(hex[byte >> 4]);
        out.push_back(hex[byte & 0x0F]);
    }
}

std::string percent_encode(std::u32string_view input, EncodeSet set) {
    std::string out;
    out.reserve(input.size());
    for (char32_t c : input) append_percent_encoded(out, c, set);
    return out;
}

std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        // An incomplete or non-hex escape, such as "%4" at the end or "%zz", is copied as it
        // stands. Output is not scanned again, so "%2541" gives "%41".
        if (input[i] == '%' && i + 2 < input.size() &&
            is_ascii_hex_digit(static_cast<unsigned char>(input[i + 1])) &&
            is_ascii_hex_digit(static_cast<unsigned char>(input[i + 2]))) {
            out.push_back(static_cast<char>(hex_value(static_cast<unsigned char>(input[i + 1])) * 16 +
                                            hex_value(static_cast<unsigned char>(input[i + 2]))));
            i += 2;
        } else {
            out.push_back(input[i]);
        }
    }
    return out;
}

}  // namespace vell::url
