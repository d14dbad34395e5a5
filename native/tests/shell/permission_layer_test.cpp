/*
 * Checks the two questions the permission layer answers: whether an origin may call a command, and
 * whether an address lies inside a command's scope. Both work from a Grants value with command
 * names and, per command, a list of allowed and a list of denied patterns. The last test tries the
 * pattern matching on its own.
 */
#include <gtest/gtest.h>

#include "shell/origin.h"
#include "shell/permissions.h"

namespace {

// Fetching is limited to https, while opening also takes mail, telephone and http addresses. The
// badge command is granted but gets no scope, which the scope test relies on.
shell::PermissionLayer layer() {
    shell::Grants grants;
    grants.commands = {"plugin:window|set_badge_count", "plugin:opener|open_url", "plugin:http|fetch"};
    grants.scopes["plugin:http|fetch"] = shell::Scope{{"https://**"}, {}};
    grants.scopes["plugin:opener|open_url"] = shell::Scope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}};
    return shell::PermissionLayer(grants, std::string(shell::app_origin));
}

TEST(PermissionLayer, DecidesByGrantAndOrigin) {
    struct Case {
        std::string_view command, origin;
        bool allowed;
    };
    // The cases hold views into this string, so it has to outlive the loop.
    const std::string app(shell::app_origin);
    for (Case c : {
             Case{"plugin:window|set_badge_count", app, true},    // granted
             Case{"plugin:window|set_title", app, false},         // not granted
             Case{"plugin:deep-link|get_current", app, false},    // a whole plug-in left out
             Case{"window_open", app, true},                      // program commands: the app may call all
             Case{"window_open", "https://evil.example", false},  // but no other origin
             Case{"plugin:window|set_badge_count", "https://evil.example", false},
             Case{"window_open", "vell-app://localhost.evil.example", false},
             Case{"window_open", "null", false},
         }) {
        // An empty result means the call is allowed; otherwise it holds the text for the caller.
        // Commands without the "plugin:" prefix need no grant and depend on the origin alone.
        auto refusal = layer().check(c.command, c.origin);
        EXPECT_EQ(!refusal.has_value(), c.allowed) << c.command << " from " << c.origin;
        if (refusal) {
            EXPECT_EQ(*refusal, "Command " + std::string(c.command) + " not allowed by ACL");
        }
    }
}

// A command without a scope has no address inside it: the badge command is granted, yet even an
// https address is outside.
TEST(PermissionLayer, ScopesAllowMatchingAddressesOnly) {
    struct Case {
        std::string_view command, url;
        bool inside;
    };
    for (Case c : {
             Case{"plugin:http|fetch", "https://example.com/a/b?c=d", true},
             Case{"plugin:http|fetch", "http://example.com/", false},
             Case{"plugin:opener|open_url", "mailto:someone@example.com", true},
             Case{"plugin:opener|open_url", "tel:+3212345678", true},
             Case{"plugin:opener|open_url", "https://example.com/page?x=1", true},
             Case{"plugin:opener|open_url", "file:///etc/passwd", false},
             Case{"plugin:opener|open_url", "javascript:alert(1)", false},
             Case{"plugin:window|set_badge_count", "https://example.com", false},  // no scope at all
         })
        EXPECT_EQ(layer().in_scope(c.command, c.url), c.inside) << c.command << " " << c.url;
}

TEST(ScopePattern, DenyWins) {
    // No command is granted here, and the scope still answers, so in_scope doesn't depend on the
    // grant.
    shell::Grants grants;
    grants.scopes["plugin:http|fetch"] = shell::Scope{{"https://**"}, {"https://internal.example/**"}};
    shell::PermissionLayer layer(grants, std::string(shell::app_origin));
    EXPECT_TRUE(layer.in_scope("plugin:http|fetch", "https://example.com/"));
    // This address fits both lists, and the denied pattern decides.
    EXPECT_FALSE(layer.in_scope("plugin:http|fetch", "https://internal.example/secret"));
}

TEST(ScopePattern, MatchesLiterallyAroundStars) {
    EXPECT_TRUE(shell::scope_pattern_matches("https://*.example.com/*", "https://a.example.com/x"));
    EXPECT_FALSE(shell::scope_pattern_matches("https://*.example.com/*", "https://a.example.org/x"));
    EXPECT_FALSE(shell::scope_pattern_matches("HTTPS://*", "https://a"));
    // A star also stands for nothing at all, but the text around it must be there in the same
    // case: "mailto" lacks the colon that "mailto:*" asks for.
    EXPECT_TRUE(shell::scope_pattern_matches("*", ""));
    EXPECT_FALSE(shell::scope_pattern_matches("mailto:*", "mailto"));
}

}  // namespace
