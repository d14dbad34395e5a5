#include "net/body_text.h"

#include <gtest/gtest.h>

#include "net/json_text.h"

namespace vell::net {
namespace {

TEST(BodyText, CharsetIsReadFromTheContentType) {
    struct Case {
        const char* content_type;
        const char* charset;
    };
    const Case cases[] = {
        {"application/json", ""},
        {"application/json; charset=utf-8", "utf-8"},
        {"text/plain;charset=ISO-8859-1", "iso-8859-1"},
        {"text/plain; format=flowed; charset=\"Windows-1252\"", "windows-1252"},
        {"text/plain; CHARSET = koi8-r ", "koi8-r"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(charset_of(c.content_type), c.charset) << c.content_type;
}

TEST(BodyText, DecodesByTheNamedCharsetElseUtf8) {
    EXPECT_EQ(decode_body_text("caf\xE9", "text/plain; charset=iso-8859-1"), "caf\xC3\xA9");
    EXPECT_EQ(decode_body_text("\x80", "text/plain; charset=windows-1252"), "\xE2\x82\xAC");
    EXPECT_EQ(decode_body_text("caf\xC3\xA9", "application/json"), "caf\xC3\xA9");
    EXPECT_EQ(decode_body_text("caf\xC3\xA9", "application/json; charset=no-such-charset"), "caf\xC3\xA9");
    EXPECT_EQ(decode_body_text("\xEF\xBB\xBF{}", "application/json"), "{}");
}

// The program's one lossy decoder, with the Encoding Standard's rule (as browsers read bodies):
// each maximal ill-formed part is one U+FFFD.
TEST(BodyText, BytesThatDoNotDecodeBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_EQ(decode_body_text("a\xFF" "b", ""), "a" + r + "b");
    EXPECT_EQ(decode_body_text("\xED\xA0\x80", ""), r + r + r);  // a surrogate: no part of it begins one
    EXPECT_EQ(decode_body_text("\xE2\x82", ""), r);                 // cut short: one broken sequence
    EXPECT_EQ(decode_body_text("\xE2\x82z", ""), r + "z");
    EXPECT_EQ(decode_body_text("\xF0\x9F\x98\x80", ""), "\xF0\x9F\x98\x80");
}

TEST(JsonText, WritesCompactlyInByteOrderAndPassesTheReadersText) {
    auto value = parse_json(" {\"b\": 1, \"a\": [true, null], \"B\": \"x\"} ");
    ASSERT_TRUE(value);
    EXPECT_EQ(compact_json(*value), R"({"B":"x","a":[true,null],"b":1})");

    auto empty = parse_json("");
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().starts_with("[json.exception.parse_error.101] parse error at line 1, column 1:"))
        << empty.error();
    EXPECT_FALSE(parse_json("{} x"));
}

}  // namespace
}  // namespace vell::net
