// Hosts through domain to ASCII: the URL Standard's two conformance files (each case parses
// "https://{input}/x" and compares the host, or expects failure), then the cases a host must
// never get wrong, one line each.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <iostream>
#include <set>

#include "base/url/code_points.h"
#include "base/url/url.h"
#include "url_test_data.h"

namespace {

// Code points whose UTS #46 handling changed after Unicode 15.0, the version of Debian 12's ICU
// tables; the conformance data follows the newer tables. Each made a disallowed code point
// usable (or, for U+1E9E, mapped it otherwise), so only cases expected to parse may differ.
struct Change {
    char32_t first, last;
    const char* what;
};
constexpr Change changed_after_the_tables[] = {
    {0x1E9E, 0x1E9E, "capital sharp s maps to \"\u00DF\", no longer to \"ss\" (Unicode 15.1)"},
    {0x04C0, 0x04C0, "palochka is mapped (Unicode 16.0)"},
    {0x10A0, 0x10C5, "Georgian capitals are mapped (Unicode 16.0)"},
    {0x10C7, 0x10C7, "Georgian capitals are mapped (Unicode 16.0)"},
    {0x10CD, 0x10CD, "Georgian capitals are mapped (Unicode 16.0)"},
    {0x2132, 0x2132, "turned capital F is mapped (Unicode 16.0)"},
    {0x2183, 0x2183, "reversed one hundred is mapped (Unicode 16.0)"},
    {0x115F, 0x1160, "default ignorables are ignored (Unicode 16.0)"},
    {0x17B4, 0x17B5, "default ignorables are ignored (Unicode 16.0)"},
    {0x180E, 0x180E, "default ignorables are ignored (Unicode 16.0)"},
    {0x206A, 0x206F, "default ignorables are ignored (Unicode 16.0)"},
    {0x3164, 0x3164, "default ignorables are ignored (Unicode 16.0)"},
    {0xFFA0, 0xFFA0, "default ignorables are ignored (Unicode 16.0)"},
    {0x1D173, 0x1D17A, "default ignorables are ignored (Unicode 16.0)"},
    {0x2F868, 0x2F868, "corrected compatibility ideographs are mapped (Unicode 16.0)"},
    {0x2F874, 0x2F874, "corrected compatibility ideographs are mapped (Unicode 16.0)"},
    {0x2F91F, 0x2F91F, "corrected compatibility ideographs are mapped (Unicode 16.0)"},
    {0x2F95F, 0x2F95F, "corrected compatibility ideographs are mapped (Unicode 16.0)"},
    {0x2F9BF, 0x2F9BF, "corrected compatibility ideographs are mapped (Unicode 16.0)"},
};

// The code points of `input` that the tables do not know yet, or whose handling changed since.
std::set<char32_t> newer_unicode_code_points(const std::string& input) {
    std::set<char32_t> found;
    for (char32_t c : vell::url::decode_utf8(input)) {
        UVersionInfo age;
        u_charAge(static_cast<UChar32>(c), age);
        const bool unassigned = age[0] == 0 && age[1] == 0;
        bool changed = false;
        for (const auto& change : changed_after_the_tables) changed |= c >= change.first && c <= change.last;
        if (unassigned || changed) found.insert(c);
    }
    return found;
}

std::string code_point_names(const std::set<char32_t>& code_points) {
    std::string out;
    for (char32_t c : code_points) {
        char name[16];
        std::snprintf(name, sizeof name, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += name;
    }
    return out;
}

// Answers an empty text when the case passes, else what went wrong.
std::string check_host(const std::string& input, const shell::Json& output) {
    const auto parsed = vell::url::parse("https://" + input + "/x");
    if (output.is_null()) return parsed ? "parsed with host " + parsed->host.value_or("") + ", expected failure" : "";
    if (!parsed) return "failed with \"" + parsed.error() + "\", expected " + output.dump();
    const std::string expected = output;
    if (parsed->host != expected || parsed->href() != "https://" + expected + "/x")
        return "host is " + parsed->host.value_or("") + ", expected " + expected;
    return "";
}

struct Tally {
    int cases = 0;
    int passed = 0;
    int newer_unicode = 0;  // failed, and depend on a Unicode newer than the tables
};

Tally run_file(const std::string& name) {
    Tally tally;
    for (const auto& test : url_test_data::load(name)) {
        if (!test.is_object()) continue;
        const std::string input = test["input"];
        if (input.empty()) continue;  // "https:///x" reads as another host, not an empty one
        ++tally.cases;
        const auto problem = check_host(input, test["output"]);
        if (problem.empty()) {
            ++tally.passed;
            continue;
        }
        const auto newer = test["output"].is_null() ? std::set<char32_t>{} : newer_unicode_code_points(input);
        if (newer.empty()) {
            ADD_FAILURE() << name << ": " << shell::Json(input).dump() << ": " << problem;
        } else {
            ++tally.newer_unicode;
            std::cout << "  depends on Unicode newer than " << U_UNICODE_VERSION << " ("
                      << code_point_names(newer) << "): " << shell::Json(input).dump() << ": " << problem << "\n";
        }
    }
    std::cout << name << ": " << tally.passed << " of " << tally.cases << " pass, " << tally.newer_unicode
              << " fail only for a newer Unicode than the tables' " << U_UNICODE_VERSION << "\n";
    return tally;
}

TEST(UrlIdna, EveryToAsciiCasePasses) {
    const auto tally = run_file("toascii.json");
    EXPECT_EQ(tally.cases, 87);
    EXPECT_EQ(tally.passed + tally.newer_unicode, tally.cases);
}

TEST(UrlIdna, EveryUts46CasePasses) {
    const auto tally = run_file("IdnaTestV2.json");
    EXPECT_EQ(tally.cases, 2670);
    EXPECT_EQ(tally.passed + tally.newer_unicode, tally.cases);
}

struct HostCase {
    const char* what;
    const char* input;
    const char* host;  // nullptr: parsing fails
};

TEST(UrlIdna, HostsAreNeverReadAsOtherHosts) {
    const std::string label63(63, 'a'), label64(64, 'a');
    const std::string long_domain = label63 + "." + label63 + "." + label63 + "." + label63 + ".example";
    const HostCase cases[] = {
        {"NUL before a non-ASCII code point", "http://evil%00\xC3\xA9.example.com/", nullptr},
        {"NUL in an ASCII host", "http://evil%00.example.com/", nullptr},
        {"bidi: right-to-left label with a left-to-right letter", "http://\xD8\xA7" "a/", nullptr},
        {"bidi: right-to-left label alone", "http://\xD8\xA7\xD8\xA8/", "xn--mgbc"},
        {"joiner: ZWJ without a virama", "http://a\xE2\x80\x8D" "b.example/", nullptr},
        {"joiner: ZWJ after a virama", "http://\xE0\xB7\x81\xE0\xB7\x8A\xE2\x80\x8D\xE0\xB6\xBB\xE0\xB7\x93/",
         "xn--10cl1a0b660p"},
        {"joiner: an xn-- label beside a non-ASCII one", "http://xn--1ug.\xC3\xA4/", nullptr},
        {"hyphens in the third and fourth place", "https://a\xE2\x80\xA0--/", "xn--a---kp0a"},
        {"leading and trailing hyphens", "https://-x.y-/", "-x.y-"},
        {"ASCII symbol beside a non-ASCII one", "http://}\xC3\xA9/", "xn--}-bga"},
        {"ASCII xn-- label is lower-cased", "https://XN--BCHER-KVA.Example/", "xn--bcher-kva.example"},
        {"invalid ASCII xn-- label stays", "https://xn--a/", "xn--a"},
        {"invalid xn-- label beside a non-ASCII one", "https://xn--a.\xC3\x9F/", nullptr},
    };
    for (const auto& [what, input, host] : cases) {
        const auto parsed = vell::url::parse(input);
        if (!host) {
            EXPECT_FALSE(parsed) << what << ": parsed as " << parsed->href();
        } else {
            ASSERT_TRUE(parsed) << what << ": " << parsed.error();
            EXPECT_EQ(parsed->host, std::string(host)) << what;
        }
    }
    // Length limits of DNS do not apply: a 64-character label and a domain over 253 parse.
    const auto long_label = vell::url::parse("https://" + label64 + "/");
    ASSERT_TRUE(long_label);
    EXPECT_EQ(long_label->host, label64);
    const auto long_name = vell::url::parse("https://" + long_domain + "/");
    ASSERT_TRUE(long_name);
    EXPECT_EQ(long_name->host, long_domain);
}

}  // namespace
