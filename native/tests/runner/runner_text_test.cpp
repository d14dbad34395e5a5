// The pure rules of the runner control: reading the tools' output, the log tail, the pairing
// test, the device name, the log line and the Unicode text rules they rest on.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runner/machine_name.h"
#include "runner/runner_log.h"
#include "runner/runner_status.h"
#include "runner/stray_runner.h"
#include "base/system/os_error.h"
#include "runner/unicode_text.h"
#include "base/text/utf8.h"

namespace vell {
namespace {

// The first line alone decides: spaces around it and one leading plus are accepted, anything else
// but digits gives no id. An empty first line is not skipped in search of a later number. The
// value must fit 32 bits, so 4294967295 passes and 4294967296 does not.
TEST(ProcessSearchOutput, FirstLineOnly) {
    const std::pair<std::string, std::optional<uint32_t>> cases[] = {
        {"", std::nullopt},
        {"123\n", 123},
        {"  123  \n", 123},
        {"123\r\n456\n", 123},
        {"+7\n", 7},
        {"abc\n123\n", std::nullopt},
        {"\n123\n", std::nullopt},
        {"4294967295\n", 4294967295u},
        {"4294967296\n", std::nullopt},
        {"-1\n", std::nullopt},
        {"++1\n", std::nullopt},
        {"12 34\n", std::nullopt},
        {"12\xff\n", std::nullopt},
        {"99", 99},
    };
    for (const auto& [output, expected] : cases) EXPECT_EQ(first_process_id(output), expected) << output;
}

// Lines are joined by newlines with none at the end, so fifteen lines give 4 to 15. In "a\n\n" the
// last newline ends a second, empty line, which is why one newline remains. A carriage return is
// dropped only right before a newline; inside a line or at the end of the text it stays.
TEST(LogTail, LastTwelveLines) {
    std::string fifteen;
    for (int i = 1; i <= 15; ++i) fifteen += "line " + std::to_string(i) + "\n";
    std::string last_twelve;
    for (int i = 4; i <= 15; ++i) last_twelve += (i > 4 ? "\n" : "") + ("line " + std::to_string(i));
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a\nb\nc", "a\nb\nc"},
        {"a\nb\nc\n", "a\nb\nc"},
        {"a\r\nb\r\n", "a\nb"},
        {"a\rb\n", "a\rb"},
        {"a\n\n", "a\n"},
        {"end\r", "end\r"},
        {fifteen, last_twelve},
    };
    for (const auto& [log, tail] : cases) EXPECT_EQ(log_tail_of(log), tail) << log;
}

// The test looks for the name with both its quotes, at any depth and even as a value. The closing
// quote is what keeps "refresh_tokens" from matching.
TEST(PairingTest, QuotedKeyNameAnywhere) {
    EXPECT_TRUE(paired_text("{\"refresh_token\": \"\"}"));
    EXPECT_TRUE(paired_text("{\"providers\": {\"x\": \"refresh_token\"}}"));
    EXPECT_TRUE(paired_text("{\"providers\": {\"refresh_token\": 1}}"));
    EXPECT_FALSE(paired_text("{\"refresh_tokens\": \"x\"}"));
    EXPECT_FALSE(paired_text(""));
}

// The output is trimmed, put in lower case beyond ASCII too, and its spaces become hyphens, while
// an inner tab is kept. Output that is blank or not valid UTF-8 gives the fixed name.
TEST(DeviceName, FromTheComputerName) {
    const std::pair<std::string, std::string> cases[] = {
        {"  My Work Mac  \n", "my-work-mac"},
        {"", "this-mac"},
        {" \n", "this-mac"},
        {"ÉLODIE's Mac", "élodie's-mac"},
        {"Tab\tInside", "tab\tinside"},
        {"bad \xff", "this-mac"},
    };
    for (const auto& [output, name] : cases) EXPECT_EQ(device_name_from(output), name) << output;
}

TEST(DeviceName, ThisMacWhereTheToolIsMissing) {
    // Where the tool exists, the name depends on the machine, so no fixed answer can be expected.
    if (::system("command -v scutil >/dev/null 2>&1") == 0) GTEST_SKIP() << "scutil is installed here";
    EXPECT_EQ(machine_name(), "this-mac");
}

TEST(LogLine, UtcTimeOfDay) {
    const int64_t day = 86400;
    // 13:05:09 is 47109 seconds into a day, and adding 20000 whole days leaves that remainder
    // unchanged. A time before the epoch is held at 00:00:00 and does not wrap round to 23:59:55.
    const std::pair<int64_t, std::string> cases[] = {
        {13 * 3600 + 5 * 60 + 9, "13:05:09 app: hello\n"},
        {20000 * day + 13 * 3600 + 5 * 60 + 9, "13:05:09 app: hello\n"},
        {0, "00:00:00 app: hello\n"},
        {-5, "00:00:00 app: hello\n"},
        {day - 1, "23:59:59 app: hello\n"},
    };
    for (const auto& [seconds, line] : cases) EXPECT_EQ(log_line(seconds, "hello"), line) << seconds;
}

TEST(UnicodeText, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(trim_white_space(" \t\n abc \r"), "abc");
    EXPECT_EQ(trim_white_space("\u00A0\u3000key\u2028"), "key");
    EXPECT_EQ(trim_white_space("a b"), "a b");
    EXPECT_EQ(trim_white_space(" \u200B "), "\u200B");  // a zero-width space is not white space
    EXPECT_EQ(trim_white_space("   "), "");
}

TEST(Utf8, ValidityAndReplacement) {
    EXPECT_TRUE(is_valid_utf8("plain é €  𝄞"));
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // a surrogate
    EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(is_valid_utf8("\xE2\x82"));          // cut short
    EXPECT_EQ(decode_utf8_lossy("a\xffz"), "a\uFFFDz");
    // The two bytes of the cut-off sequence give one replacement character together, and the z
    // that breaks it off is kept.
    EXPECT_EQ(decode_utf8_lossy("a\xE2\x82z"), "a\uFFFDz");
}

// The number is part of the text, and other tests compare whole error answers in this form.
TEST(SystemError, MessageAndNumber) { EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)"); }

}  // namespace
}  // namespace vell
