// The failure texts that reach the page unchanged, and the host forms page windows rely on.
#include <gtest/gtest.h>

#include "base/url/url.h"

namespace {

// The message is compared in full with the error text, so rewording one in the parser breaks its
// case here.
struct FailureCase {
    const char* input;
    const char* message;
};

// Two inputs without a scheme share one message, as do the two with nothing before the port or the
// end, so these texts name the kind of failure and not the input.
TEST(UrlMessages, FailuresAnswerTheirFixedTexts) {
    const FailureCase cases[] = {
        {"portal.example.org", "relative URL without a base"},
        {"  www.example.org/path", "relative URL without a base"},
        {"https://", "empty host"},
        {"https://:443/", "empty host"},
        {"https://example.org:99999/", "port out of range"},
        {"https://example.org:8a/", "invalid port"},
        {"https://[::1/", "invalid IPv6 address"},
        {"https://1.2.3.256/", "IPv4 address out of range"},
        {"https://user@/", "credentials without a host"},
    };
    for (const auto& [input, message] : cases) {
        const auto parsed = vell::url::parse(input);
        // Stops the test here if the input parses, because a successful result has no error text
        // to read on the next line.
        ASSERT_FALSE(parsed) << input;
        EXPECT_EQ(parsed.error(), message) << input;
    }
}

struct HostCase {
    const char* input;
    const char* host;
};

TEST(UrlHosts, DomainsAreLowerCasedAndInternationalNamesTurnAscii) {
    // The bücher literal is split in two because c is a hex digit: unsplit, the compiler would
    // read the escape as \xBCc. In the IPv4 cases 0x0A is hexadecimal 10 and 05 is octal 5, and
    // 167772165 is 10 * 16777216 + 5, so both inputs name 10.0.0.5.
    const HostCase cases[] = {
        {"HTTPS://www.Portal.Example.org/a", "www.portal.example.org"},
        {"https://b\xC3\xBC" "cher.example/", "xn--bcher-kva.example"},
        {"https://fa\xC3\x9F.de/", "xn--fa-hia.de"},  // non-transitional: ß stays
        {"https://0x0A.0.0.05:8443/", "10.0.0.5"},
        {"https://167772165/", "10.0.0.5"},
        {"https://[0:0::1]/", "[::1]"},
    };
    for (const auto& [input, host] : cases) {
        const auto parsed = vell::url::parse(input);
        ASSERT_TRUE(parsed) << input << ": " << parsed.error();
        EXPECT_EQ(parsed->host, host) << input;
    }
}

}  // namespace
