/*
 * Pins down the text form of the window layout in both directions. The LayoutText tests compare
 * layout_text with exact strings, since the form on disk is fixed down to spaces and line breaks.
 * The ParseLayout tests run parse_layout over tables of inputs it must accept, with the layout
 * each one gives, and inputs it must refuse. The two sides meet in the round-trip test, where a
 * written layout is read back and compared.
 */
#include "windows/layout_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vell {
namespace {

// Takes the members in the order of the array form, label, thread, x, y, width, height, so a case
// can be read next to its JSON. An absent value is written as std::nullopt or as {}.
Saved entry(std::string label, std::optional<std::string> thread, std::optional<double> x, std::optional<double> y,
            std::optional<double> width, std::optional<double> height) {
    return Saved{std::move(label), std::move(thread), x, y, width, height};
}

// Absent values are written as null and not left out, so an entry has the same six members
// whatever it holds, and whole numbers carry a point zero.
TEST(LayoutText, OneWindowIsTheThirteenLineForm) {
    Layout layout{.open = {entry("vell-1", std::nullopt, 100, 80, 1100, 760)}};
    EXPECT_EQ(layout_text(layout),
              "{\n"
              "  \"open\": [\n"
              "    {\n"
              "      \"label\": \"vell-1\",\n"
              "      \"thread\": null,\n"
              "      \"x\": 100.0,\n"
              "      \"y\": 80.0,\n"
              "      \"width\": 1100.0,\n"
              "      \"height\": 760.0\n"
              "    }\n"
              "  ],\n"
              "  \"last\": null\n"
              "}");
}

// An empty list closes on the line that opened it, and last is written as null although nothing
// was set.
TEST(LayoutText, EmptyLayoutWritesOpenOnItsKeyLine) {
    EXPECT_EQ(layout_text(Layout{}), "{\n  \"open\": [],\n  \"last\": null\n}");
}

// Zero and absent must stay apart: a height of 0 is written as 0.0, while the missing x and width
// become null.
TEST(LayoutText, LastEntryWithAbsentValuesAndAThread) {
    Layout layout{.last = entry("vell-7", "t-1", std::nullopt, -12.5, std::nullopt, 0)};
    EXPECT_EQ(layout_text(layout),
              "{\n"
              "  \"open\": [],\n"
              "  \"last\": {\n"
              "    \"label\": \"vell-7\",\n"
              "    \"thread\": \"t-1\",\n"
              "    \"x\": null,\n"
              "    \"y\": -12.5,\n"
              "    \"width\": null,\n"
              "    \"height\": 0.0\n"
              "  }\n"
              "}");
}

struct NumberCase {
    double value;
    std::string written;
};

TEST(LayoutText, NumbersAreShortestRoundTripWithWholeNumbersKeepingPointZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const NumberCase& c : std::vector<NumberCase>{{1100, "1100.0"},
                                                       {0, "0.0"},
                                                       {-24, "-24.0"},
                                                       {0.1, "0.1"},
                                                       {1100.0 / 1.25, "880.0"},
                                                       {1000.0 / 3, "333.3333333333333"},
                                                       {nan, "null"},
                                                       {inf, "null"},
                                                       {-inf, "null"}}) {
        Layout layout{.last = entry("vell-1", std::nullopt, c.value, std::nullopt, std::nullopt, std::nullopt)};
        std::string text = layout_text(layout);
        // The search text includes the key and the comma with its line feed, so a number with
        // extra digits, such as 0.10 for 0.1, does not match.
        EXPECT_NE(text.find("\"x\": " + c.written + ",\n"), std::string::npos) << c.written << "\n" << text;
    }
}

TEST(LayoutText, TextsEscapeOnlyQuotesBackslashesAndControls) {
    Layout layout{.last = entry("vell-1", "a\"b\\c\n\x01 é/€", std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
    EXPECT_NE(layout_text(layout).find(R"("thread": "a\"b\\c\n\u0001 é/€",)"), std::string::npos) << layout_text(layout);
}

// The second entry has nothing but a label, so the ending is checked with absent values too.
TEST(LayoutText, NeverEndsWithALineFeed) {
    Layout layout{.open = {entry("vell-1", "x", 1, 2, 3, 4), entry("vell-2", std::nullopt, {}, {}, {}, {})}};
    std::string text = layout_text(layout);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '}');
}

TEST(LayoutText, WrittenFormReadsBackTheSameLayout) {
    // The values sit at the limits of a double: 5e-324 is the smallest positive one and
    // 1.7976931348623157e308 the largest finite one. NaN and infinity are left out because they
    // are written as null and could not compare equal after reading.
    Layout layout{.open = {entry("vell-1", "thread-a", -1920, 0.25, 1234.5, 1e-3),
                           entry("vell-3", std::nullopt, std::nullopt, std::nullopt, 800, 600)},
                  .last = entry("vell-2", std::nullopt, 1e21, -0.0, 5e-324, 1.7976931348623157e308)};
    auto read = parse_layout(layout_text(layout));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, layout);
}

// The name appears in the failure message, to tell apart cases whose JSON looks much alike.
struct Accepted {
    const char* name;
    std::string text;
    Layout layout;
};

TEST(ParseLayout, AcceptedInputs) {
    // The result shared by the cases in which everything but the label is null or missing.
    const Saved bare = entry("vell-1", std::nullopt, {}, {}, {}, {});
    // An array stands for an object by position: the root is open, then last, and an entry is
    // label, thread, x, y, width, height. Unknown members are skipped with whatever they contain,
    // even when repeated, so the open inside version does not count as the list. Numbers may use
    // exponents: 1.5e2 reads as 150 and -2E-1 as -0.2.
    const std::vector<Accepted> cases = {
        {"only an empty open", R"({"open": []})", Layout{}},
        {"last null", R"({"open": [], "last": null})", Layout{}},
        {"members in any order", R"({"last": {"label": "vell-9"}, "open": [{"label": "vell-1"}]})",
         Layout{.open = {bare}, .last = entry("vell-9", {}, {}, {}, {}, {})}},
        {"whole numbers read as floating point", R"({"open": [], "last": {"label": "vell-1", "x": 10, "y": 20}})",
         Layout{.last = entry("vell-1", {}, 10.0, 20.0, {}, {})}},
        {"fractions and exponents", R"({"open": [{"label": "vell-1", "x": 1.5e2, "y": -2E-1, "width": 0, "height": 7.0}]})",
         Layout{.open = {entry("vell-1", {}, 150, -0.2, 0, 7)}}},
        {"null values", R"({"open": [{"label": "vell-1", "thread": null, "x": null, "y": null, "width": null, "height": null}]})",
         Layout{.open = {bare}}},
        {"entry without thread or geometry", R"({"open": [{"label": "vell-1"}]})", Layout{.open = {bare}}},
        {"unknown members skipped in root and entry",
         R"({"version": [1, {"open": 2}], "open": [{"label": "vell-1", "maximized": true, "z": "x"}], "extra": null, "extra": 1})",
         Layout{.open = {bare}}},
        {"an unknown member nested a little", R"({"open": [], "x": [[[[[[[[{"a": [[]]}]]]]]]]]})", Layout{}},
        {"surrounding white space", " \t\r\n{\"open\": []}\n\n  \r\t", Layout{}},
        {"root array form", R"([[], null])", Layout{}},
        {"root array with entries in both forms",
         R"([[["vell-1", "t", 1, 2, 3, 4]], {"label": "vell-2", "width": 5, "height": 6}])",
         Layout{.open = {entry("vell-1", "t", 1, 2, 3, 4)}, .last = entry("vell-2", {}, {}, {}, 5, 6)}},
        {"entry array form inside the object form", R"({"open": [["vell-1", null, null, null, null, null]]})",
         Layout{.open = {bare}}},
        {"texts with escapes", R"({"open": [{"label": "vell-1", "thread": "a\"b\u00e9"}]})",
         Layout{.open = {entry("vell-1", "a\"b\u00e9", {}, {}, {}, {})}}},
    };
    for (const Accepted& c : cases) {
        auto read = parse_layout(c.text);
        // The check must stop the test on a refusal, because the next line reads the parsed value.
        ASSERT_TRUE(read) << c.name << ": " << read.error();
        EXPECT_EQ(*read, c.layout) << c.name;
    }
}

// One fault refuses the whole text: a good entry next to a bad one is not kept, so a caller gets
// either a complete layout or an error.
TEST(ParseLayout, RefusedInputs) {
    // The known members are strict where unknown ones are not: a repeated open, last, label or x
    // is refused, and open and label may be neither missing nor null. Array forms need their exact
    // length, two for the root and six for an entry. 1e400 lies beyond the largest double, about
    // 1.8e308. The two million brackets sit in an unknown member, so skipping must also limit its
    // depth; a reader that recursed without a limit would run out of stack.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"only white space", " \n"},
        {"text after the value", R"({"open": []} x)"},
        {"a second value", R"({"open": []}{"open": []})"},
        {"a number root", "1"},
        {"a string root", R"("open")"},
        {"null root", "null"},
        {"only last, no open", R"({"last": {"label": "vell-1", "x": 1, "y": 2}})"},
        {"open not an array", R"({"open": {}})"},
        {"open null", R"({"open": null})"},
        {"open twice", R"({"open": [], "open": []})"},
        {"last twice", R"({"open": [], "last": null, "last": null})"},
        {"last a number", R"({"open": [], "last": 3})"},
        {"entry without label", R"({"open": [{"thread": "t"}]})"},
        {"label null", R"({"open": [{"label": null}]})"},
        {"label a number", R"({"open": [{"label": 1}]})"},
        {"label twice", R"({"open": [{"label": "vell-1", "label": "vell-2"}]})"},
        {"x twice", R"({"open": [{"label": "vell-1", "x": 1, "x": 1}]})"},
        {"quoted number", R"({"open": [{"label": "vell-1", "x": "10"}]})"},
        {"boolean geometry", R"({"open": [{"label": "vell-1", "width": true}]})"},
        {"thread a number", R"({"open": [{"label": "vell-1", "thread": 5}]})"},
        {"entry a string", R"({"open": ["vell-1"]})"},
        {"entry array of five", R"({"open": [["vell-1", null, 1, 2, 3]]})"},
        {"entry array of seven", R"({"open": [["vell-1", null, 1, 2, 3, 4, 5]]})"},
        {"entry array with a wrong type", R"({"open": [["vell-1", null, "1", 2, 3, 4]]})"},
        {"root array of one", R"([[]])"},
        {"root array of three", R"([[], null, null])"},
        {"root array with open null", R"([null, null])"},
        {"one bad entry among good ones", R"({"open": [{"label": "vell-1"}, {"label": 2}]})"},
        {"truncated", "{\n  \"open\": [\n    {\n      \"label\": \"vell-1\",\n"},
        {"trailing comma", R"({"open": [],})"},
        {"comment", "{\"open\": []} // note"},
        {"byte-order mark", "\xEF\xBB\xBF{\"open\": []}"},
        {"number too large for 64 bits", R"({"open": [{"label": "vell-1", "x": 1e400}]})"},
        {"invalid UTF-8", "{\"open\": [{\"label\": \"vell-\xFF\"}]}"},
        {"nested far too deep", "{\"open\": [], \"x\": " + std::string(2000000, '[') + std::string(2000000, ']') + "}"},
    };
    for (const auto& [name, text] : cases) {
        // A wrongly accepted input is reported and the loop goes on. The error text is not
        // compared, so its wording may change freely.
        EXPECT_FALSE(parse_layout(text)) << name;
    }
}

}  // namespace
}  // namespace vell
