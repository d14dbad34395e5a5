// Which delivered links the shell keeps: only the first one in an accepted form, unchanged.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "links/share_links.h"

namespace {

using vell::pick_share_link;

// The cases are put together from the build's own setting, so they hold for whichever domain a
// build is given.
const std::string domain = vell::build::web_domain;

struct PickCase {
    const char* what;
    std::vector<std::string> links;
    // nullopt when none of the links is in an accepted form.
    std::optional<std::string> picked;
};

TEST(PickShareLink, KeepsTheFirstLinkOfAnAcceptedForm) {
    // Some refused cases sit right at the edge of a rule. A host that merely begins with the
    // domain fails, because a slash has to follow it. "/t" fails while "/t/" passes with nothing
    // after it. "vell:/" is one character shorter than the prefix, so the comparison must not read
    // past its end.
    const PickCase cases[] = {
        {"a vell link", {"vell://new?agent=ada"}, "vell://new?agent=ada"},
        {"capitals in the scheme are kept", {"VELL://tag/news"}, "VELL://tag/news"},
        {"a share link", {"https://" + domain + "/t/news,sport?view=cards"}, "https://" + domain + "/t/news,sport?view=cards"},
        {"the French share link", {"https://" + domain + "/fr/t/news"}, "https://" + domain + "/fr/t/news"},
        {"a share link in capitals", {"HTTPS://" + domain + "/T/News"}, "HTTPS://" + domain + "/T/News"},
        {"nothing after /t/", {"https://" + domain + "/t/"}, "https://" + domain + "/t/"},
        {"the first accepted of several", {"mailto:a@b.example", "vell://tag/a", "vell://tag/b"}, "vell://tag/a"},
        {"another scheme", {"velle://tag/a", "file:///tmp/x"}, std::nullopt},
        {"http with the domain", {"http://" + domain + "/t/news"}, std::nullopt},
        {"another host", {"https://other.example/t/news", "https://" + domain + ".evil.example/t/x"}, std::nullopt},
        {"another language prefix", {"https://" + domain + "/de/t/news"}, std::nullopt},
        {"the bare domain", {"https://" + domain + "/t"}, std::nullopt},
        {"too short for a prefix", {"vell:/", "v"}, std::nullopt},
        {"no links", {}, std::nullopt},
    };
    // The result is compared as a whole string, so a link that was accepted but lowered in case or
    // trimmed would fail.
    for (const auto& c : cases) EXPECT_EQ(pick_share_link(c.links), c.picked) << c.what;
}

TEST(PickShareLink, TheDomainSettingDefinesTheShareLinks) {
    // The second argument stands in for the build's domain, which applies when it is left out.
    EXPECT_EQ(pick_share_link({"https://chat.example/t/a"}, "chat.example"), "https://chat.example/t/a");
    // The given domain replaces the build's one and is not added to it, so a link that passes in
    // the table above is refused here.
    EXPECT_EQ(pick_share_link({"https://" + domain + "/t/a"}, "chat.example"), std::nullopt);
}

}  // namespace
