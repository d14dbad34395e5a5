#include "shell/plugins/version.h"

#include <gtest/gtest.h>

using shell::Version;

TEST(Version, OrdersBySemverPrecedence) {
    struct Case { const char* lower; const char* higher; };
    const Case cases[] = {
        {"0.3.48", "0.3.49"},  {"0.3.48", "0.4.0"},      {"0.3.48", "1.0.0"},
        {"0.3.9", "0.3.10"},   {"0.3.49-beta", "0.3.49"}, {"1.0.0-alpha", "1.0.0-alpha.1"},
        {"1.0.0-alpha.2", "1.0.0-alpha.10"}, {"1.0.0-2", "1.0.0-alpha"},
    };
    for (auto [lower, higher] : cases) {
        auto a = Version::parse(lower), b = Version::parse(higher);
        ASSERT_TRUE(a && b) << lower << " " << higher;
        EXPECT_LT(*a, *b) << lower << " < " << higher;
        EXPECT_GT(*b, *a) << higher << " > " << lower;
    }
    EXPECT_EQ(*Version::parse("v0.3.48"), *Version::parse("0.3.48+build.7"));
}

TEST(Version, RefusesWhatIsNotAVersion) {
    for (const char* text : {"", "0.3", "0.3.48.1", "a.b.c", "01.2.3", "0.3.48-", "0.3.-1", "0.3.48-a..b"})
        EXPECT_FALSE(Version::parse(text).has_value()) << text;
}
