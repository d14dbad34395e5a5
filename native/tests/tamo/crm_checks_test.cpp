/*
 * Covers the checks for CRM arguments and the text built from a failed answer. The functions are
 * called with plain values and share no set-up, so most tests are tables of input and expected
 * result, with rows placed on either side of a limit. is_bad_link and is_bad_payload answer true
 * for a refusal, the other checks answer true for good input. An absent link or payload is not
 * refused.
 */
#include "tamo/crm_checks.h"

#include <gtest/gtest.h>

#include "tamo/tamo_session.h"

namespace vell::tamo {
namespace {

TEST(CrmChecks, Uuid) {
    struct Case {
        const char* text;
        bool ok;
    };
    // What counts is 32 hex digits in either case; dashes are skipped wherever they stand and
    // don't make up for a missing digit.
    const Case cases[] = {
        {"3f2c1b4a-9d8e-4f7a-b6c5-0d1e2f3a4b5c", true},
        {"3F2C1B4A-9D8E-4F7A-B6C5-0D1E2F3A4B5C", true},
        {"3f2c1b4a9d8e4f7ab6c50d1e2f3a4b5c", true},
        {"-3f2c1b4a9d8e4f7ab6c50d1e2f3a4b5c--", true},  // dashes anywhere
        {"3f2c1b4a9d8e4f7ab6c50d1e2f3a4b5-c", true},
        {"3f2c1b4a-9d8e-4f7a-b6c5-0d1e2f3a4b5-", false},  // 31 digits and an extra dash
        {"3f2c1b4a-9d8e-4f7a-b6c5-0d1e2f3a4b5g", false},
        {"3f2c1b4a-9d8e-4f7a-b6c5-0d1e2f3a4b5c0", false},
        {"3f2c1b4a 9d8e-4f7a-b6c5-0d1e2f3a4b5c", false},
        {"", false},
        {"--------------------------------", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_uuid(c.text), c.ok) << c.text;
}

TEST(CrmChecks, CleanText) {
    struct Case {
        std::string text;
        std::size_t most;
        bool ok;
    };
    const std::string e_acute = "\xC3\xA9";  // 2 bytes, one character
    std::string accents;
    for (int i = 0; i < 4000; ++i) accents += e_acute;
    // The limit counts characters, not bytes. A line feed passes although the other control
    // characters here don't; the rows for U+009F and U+00A0 mark where the upper control range
    // ends.
    const Case cases[] = {
        {"plain text", 300, true},
        {"line\nfeed", 300, true},
        {"tab\there", 300, false},
        {"carriage\rreturn", 300, false},
        {std::string("nul\0x", 5), 300, false},
        {"escape\x1B", 300, false},
        {"delete\x7F", 300, false},
        {"c1 \xC2\x80", 300, false},  // U+0080
        {"c1 \xC2\x9F", 300, false},  // U+009F
        {"nbsp \xC2\xA0", 300, true},  // U+00A0 is no control
        {accents, 4000, true},          // 4,000 characters in 8,000 bytes
        {accents + "x", 4000, false},
        {std::string(300, 'a'), 300, true},
        {std::string(301, 'a'), 300, false},
        {"", 300, true},
    };
    for (const Case& c : cases) EXPECT_EQ(is_clean_text(c.text, c.most), c.ok) << c.text.substr(0, 40);
}

TEST(CrmChecks, Link) {
    struct Case {
        std::optional<std::string> link;
        bool bad;
    };
    // An absent link passes and an empty one doesn't. The prefix is 8 characters in lower case, so
    // 8 + 1992 reaches the limit of 2,000 and 8 + 1993 goes over it.
    const Case cases[] = {
        {std::nullopt, false},
        {"https://", false},
        {"https://vell.example/t/a?b=c", false},
        {"HTTPS://vell.example/", true},
        {"http://vell.example/", true},
        {"https:/", true},
        {"", true},
        {"https://a\nb", true},
        {"https://a\tb", true},
        {"https://" + std::string(1992, 'a'), false},  // 2,000 characters
        {"https://" + std::string(1993, 'a'), true},
    };
    for (const Case& c : cases) EXPECT_EQ(is_bad_link(c.link), c.bad) << c.link.value_or("(none)").substr(0, 40);
}

TEST(CrmChecks, SourceRef) {
    // Letters, digits, dashes and colons pass; a single underscore or dot is enough for a refusal.
    EXPECT_TRUE(is_source_ref("thread:3f2c-1b4a:message:9D8E"));
    EXPECT_TRUE(is_source_ref(std::string(121, 'a')));  // the length is the command's check
    EXPECT_FALSE(is_source_ref("a_b"));
    EXPECT_FALSE(is_source_ref("a.b"));
    EXPECT_FALSE(is_source_ref("a b"));
    EXPECT_FALSE(is_source_ref("a/b"));
    EXPECT_FALSE(is_source_ref("caf\xC3\xA9"));
}

TEST(CrmChecks, Payload) {
    // An absent payload and an empty object pass; a list, a text and a number are refused even
    // when small.
    EXPECT_FALSE(is_bad_payload(std::nullopt));
    EXPECT_FALSE(is_bad_payload(shell::Json::object()));
    EXPECT_FALSE(is_bad_payload(shell::Json{{"kind", "artifact"}, {"n", 1}}));
    EXPECT_TRUE(is_bad_payload(shell::Json::array()));
    EXPECT_TRUE(is_bad_payload(shell::Json("text")));
    EXPECT_TRUE(is_bad_payload(shell::Json(4)));
    // {"a":"…"} is 8 bytes around the text.
    EXPECT_FALSE(is_bad_payload(shell::Json{{"a", std::string(3992, 'x')}}));
    // 8 + 3993 makes 4,001 bytes, one over the limit that the line above just meets.
    EXPECT_TRUE(is_bad_payload(shell::Json{{"a", std::string(3993, 'x')}}));
}

TEST(TamoErrorText, TakesOnlyShortAsciiCodes) {
    struct Case {
        uint16_t status;
        const char* body;
        const char* text;
    };
    // A code is used when it is a string of 1 to 8 ASCII letters or digits. Otherwise the text
    // ends after the status and its space, and the service's message isn't passed on.
    const Case cases[] = {
        {401, R"({"code":"PGRST301","message":"JWT expired"})", "tamo 401 PGRST301"},
        {400, R"({"code":"ABCD1234"})", "tamo 400 ABCD1234"},  // 8 characters
        {400, R"({"code":"ABCD12345"})", "tamo 400 "},         // 9 characters
        {400, R"({"code":"42P01"})", "tamo 400 42P01"},
        {400, R"({"code":"a_b"})", "tamo 400 "},
        {400, R"({"code":"a-b"})", "tamo 400 "},
        {400, R"({"code":"a b"})", "tamo 400 "},
        {400, R"({"code":"caf\u00e9"})", "tamo 400 "},
        {400, R"({"code":""})", "tamo 400 "},
        {400, R"({"code":42})", "tamo 400 "},
        {500, R"([{"code":"X"}])", "tamo 500 "},
        {500, R"({"message":"no code"})", "tamo 500 "},
        {502, "<html>Bad gateway</html>", "tamo 502 "},
        {404, "", "tamo 404 "},
    };
    for (const Case& c : cases) EXPECT_EQ(tamo_error_text(c.status, c.body), c.text) << c.body;
}

}  // namespace
}  // namespace vell::tamo
