// The label and title of a page window, from the host the URL parser gives.
#include <gtest/gtest.h>

#include "base/url/url.h"
#include "pages/page_windows.h"

namespace {

// Checks how a host becomes a window label and a title. The table sends whole addresses through
// the URL parser first, so its hosts arrive lower-cased and in ASCII form, while the later tests
// call the label functions directly. Labels replace characters outside letters, digits and hyphens
// with `_`; titles keep the host readable.
struct LabelCase {
    const char* url;
    const char* label;
    const char* title;
};

TEST(PageWindowNames, LabelAndTitleFollowTheHost) {
    const LabelCase cases[] = {
        {"https://www.Portal.Example.org/a", "page-portal_example_org", "portal.example.org"},
        {"https://portal.example.org/b", "page-portal_example_org", "portal.example.org"},
        {"https://10.0.0.5:8443/x", "page-10_0_0_5", "10.0.0.5"},
        {"https://www.www.example.org/", "page-www_example_org", "example.org"},
        {"https://www./", "page-", ""},
        {"https://my-site.example/", "page-my-site_example", "my-site.example"},
        {"https://b\xC3\xBC" "cher.example/", "page-xn--bcher-kva_example", "xn--bcher-kva.example"},
        {"https://[::1]:8443/", "page-___1_", "[::1]"},
    };
    for (const auto& [input, label, title] : cases) {
        const auto url = vell::url::parse(input);
        ASSERT_TRUE(url) << input;
        EXPECT_EQ(vell::page_label(*url->host), label) << input;
        EXPECT_EQ(vell::page_title(*url->host), title) << input;
    }
}

TEST(PageWindowNames, OnlyOneLeadingWwwLeavesTheLabel) {
    EXPECT_EQ(vell::page_label("WWW.www.Example.org"), "page-www_example_org");
    // Without a dot after it, `www` is the name itself and stays.
    EXPECT_EQ(vell::page_label("www"), "page-www");
}

TEST(PageWindowNames, LabelCharactersKeepLettersDigitsAndHyphens) {
    for (char c : std::string("azAZ09-")) EXPECT_EQ(vell::page_label_char(c), c);
    // The last two bytes are negative where `char` is signed, hence the `int` in the message.
    for (char c : std::string("._:[]%~ \x80\xff")) EXPECT_EQ(vell::page_label_char(c), '_') << int(c);
}

}  // namespace
