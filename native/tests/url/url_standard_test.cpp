// The URL Standard's own test data: every case is parsed and compared member by member with
// what the standard's URL object shows.
#include <gtest/gtest.h>

#include <iostream>

#include "base/url/url.h"
#include "url_test_data.h"

namespace {

using vell::url::Url;

shell::Json load_cases() { return url_test_data::load("urltestdata.json"); }

// The members of the URL object as the standard's test data lists them.
shell::Json url_members(const Url& url) {
    // An absent port becomes an empty text, which also decides below whether host gets a colon and
    // a number.
    const std::string port = url.port ? std::to_string(*url.port) : "";
    const std::string hostname = url.host.value_or("");
    // A query or fragment that is present but empty yields an empty text, the same as an absent
    // one, so a bare trailing ? or # shows up in href alone.
    return {
        {"href", url.href()},
        {"protocol", url.scheme + ":"},
        {"username", url.username},
        {"password", url.password},
        {"host", port.empty() ? hostname : hostname + ":" + port},
        {"hostname", hostname},
        {"port", port},
        {"pathname", url.path_string()},
        {"search", url.query && !url.query->empty() ? "?" + *url.query : ""},
        {"hash", url.fragment && !url.fragment->empty() ? "#" + *url.fragment : ""},
    };
}

// Answers an empty text when the case passes, else what went wrong.
std::string check_case(const shell::Json& test) {
    const std::string input = test["input"];
    std::optional<Url> base;
    // A null base means the input is parsed on its own. The parsed base is copied into the outer
    // optional because parsed_base ends with this block, while the parse below still needs a
    // pointer to it.
    if (!test["base"].is_null()) {
        auto parsed_base = vell::url::parse(test["base"].get<std::string>());
        if (!parsed_base) return "base did not parse: " + parsed_base.error();
        base = *parsed_base;
    }
    const auto parsed = vell::url::parse(input, base ? &*base : nullptr);
    // For an expected failure it is enough that the parse is refused; the error text is not
    // compared, since the test data lists none that this code reads.
    if (test.value("failure", false)) return parsed ? "parsed as " + parsed->href() + ", expected failure" : "";
    if (!parsed) return "failed with \"" + parsed.error() + "\"";
    const auto members = url_members(*parsed);
    std::string problems;
    // Members the case does not list are passed over, and mismatches are collected so that one
    // report shows them together.
    for (const auto& [key, value] : members.items())
        if (test.contains(key) && test[key] != value)
            problems += key + " is " + value.dump() + ", expected " + test[key].dump() + "; ";
    return problems;
}

struct Tally {
    int cases = 0;
    int failures = 0;  // cases the standard expects to fail
    int passed = 0;
};

Tally run_cases(bool with_base) {
    Tally tally;
    for (const auto& test : load_cases()) {
        // The object test comes first because entries of another kind have no base to look up.
        // Comparing is_null() with with_base then skips cases with a null base when with_base is
        // true, and cases with a real base when it is false.
        if (!test.is_object() || test["base"].is_null() == with_base) continue;
        ++tally.cases;
        // Counts what the data expects to fail, whatever the parser answered; a wrongly parsed
        // case shows up as a missing pass instead.
        if (test.value("failure", false)) ++tally.failures;
        const auto problem = check_case(test);
        if (problem.empty()) ++tally.passed;
        else ADD_FAILURE() << test["input"].dump() << " against " << test["base"].dump() << ": " << problem;
    }
    return tally;
}

TEST(UrlStandard, EveryAbsoluteUrlCasePasses) {
    const auto tally = run_cases(false);
    std::cout << "URL Standard absolute cases: " << tally.passed << " of " << tally.cases << " pass ("
              << tally.failures << " of them failures)\n";
    // The fixed counts guard the filter and the data file: with no cases loaded, passed would
    // equal cases at 0 and the last check would hold. Of the 555 cases 205 must be refused,
    // leaving 350 that must parse. Updating the data file means updating these numbers.
    EXPECT_EQ(tally.cases, 555);
    EXPECT_EQ(tally.failures, 205);
    EXPECT_EQ(tally.passed, tally.cases);
}

TEST(UrlStandard, EveryRelativeUrlCasePasses) {
    const auto tally = run_cases(true);
    std::cout << "URL Standard cases with a base: " << tally.passed << " of " << tally.cases << " pass\n";
    // The expected failures among these cases still run through check_case, but their number is
    // neither printed nor checked.
    EXPECT_EQ(tally.cases, 336);
    EXPECT_EQ(tally.passed, tally.cases);
}

}  // namespace
