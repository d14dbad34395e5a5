#pragma once
// Percent-encoding and the encode sets of the URL Standard. Each set is a superset of the one
// before it, so a set is named by how far up the chain it reaches.
#include <string>
#include <string_view>

namespace vell::url {

enum class EncodeSet {
    c0_control,     // C0 controls and everything above U+007E
    fragment,       // + space " < > `
    query,          // C0 + space " # < >
    special_query,  // query + '
    path,           // query + ? ^ ` { }
    userinfo,       // path + / : ; = @ [ \ ] |
};

bool in_encode_set(char32_t c, EncodeSet set);
// Appends `c` as UTF-8, each byte of it percent-encoded when the code point is in `set`.
void append_percent_encoded(std::string& out, char32_t c, EncodeSet set);
std::string percent_encode(std::u32string_view input, EncodeSet set);
// Byte-wise: "%" and two hex digits become that byte; every other byte stays.
std::string percent_decode(std::string_view input);

}  // namespace vell::url
