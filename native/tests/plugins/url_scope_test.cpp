// Which addresses the HTTP plug-in, the updater and the opener accept.
#include "shell/plugins/url_scope.h"

#include <gtest/gtest.h>

#include "plugin_test_support.h"

namespace {

struct Case {
    const char* url;
    bool allowed;
};

TEST(HttpScope, HttpsAnywhereAndPlainHttpToThisMachineOnly) {
    shell::PermissionLayer layer(plugin_test::granted_context().grants, "vell-app://localhost");
    const Case cases[] = {
        {"https://example.com/", true},
        {"https://example.com/a/b?c=d#e", true},
        {"HTTPS://Example.com:8443/x", true},
        {"http://127.0.0.1:11434/api/tags", true},
        {"http://localhost:1234/v1/models", true},
        {"http://LOCALHOST:1234/v1/models", true},
        {"http://example.com/", false},
        {"http://10.0.0.7:11434/api/tags", false},
        {"http://127.0.0.1/", false},  // the loopback allowance is for servers on their own port
        {"http://127.0.0.1:80@evil.example/", false},
        {"http://localhost:80@evil.example:80/", false},
        {"http://localhost.evil.example:80/", false},
        {"http://127.0.0.1.evil.example:80/", false},
        {"https://user:secret@example.com/", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"not a url", false},
        {"", false},
    };
    for (const Case& c : cases) {
        auto checked = shell::fetch_url_in_scope(layer, "plugin:http|fetch", c.url);
        EXPECT_EQ(checked.has_value(), c.allowed) << c.url;
        if (!c.allowed) {
            EXPECT_EQ(checked.error(), std::string("url not allowed on the configured scope: ") + c.url);
        }
        EXPECT_EQ(shell::fetch_url_allowed(c.url).has_value(), c.allowed) << "updater: " << c.url;
    }
}

TEST(HttpScope, FetchesTheAddressItChecked) {
    EXPECT_EQ(shell::canonical_web_url("HTTPS://Example.COM/a?b=c#frag").value(), "https://example.com/a?b=c");
    EXPECT_EQ(shell::canonical_web_url("http://localhost:11434").value(), "http://localhost:11434/");
}

// The address is read as the URL Standard reads it, as every other address of the program is:
// the form that is checked is the one fetched.
TEST(HttpScope, ReadsAddressesAsTheUrlStandardDoes) {
    shell::PermissionLayer layer(plugin_test::granted_context().grants, "vell-app://localhost");
    const struct {
        const char* url;
        const char* fetched;  // nullptr: refused
    } cases[] = {
        {"http://0x7f.1:11434/api/tags", "http://127.0.0.1:11434/api/tags"},
        {"http://2130706433:11434/", "http://127.0.0.1:11434/"},
        {"https://example.com\\a\\b", "https://example.com/a/b"},
        {"https://b\xC3\xBC" "cher.example/a b", "https://xn--bcher-kva.example/a%20b"},
        {"https://example.com:443/", "https://example.com/"},
        {"http://127.0.0.1:11434\\@evil.example/", "http://127.0.0.1:11434/@evil.example/"},
        {"http://evil%00\xC3\xA9.example:80/", nullptr},
        {"http://[::1]:11434/", nullptr},
    };
    for (const auto& c : cases) {
        auto checked = shell::fetch_url_in_scope(layer, "plugin:http|fetch", c.url);
        if (!c.fetched) {
            EXPECT_FALSE(checked) << c.url;
        } else {
            ASSERT_TRUE(checked) << c.url << ": " << checked.error();
            EXPECT_EQ(*checked, c.fetched);
        }
    }
}

TEST(OpenerScope, MailTelephoneAndWebAddressesOnly) {
    shell::PermissionLayer layer(plugin_test::granted_context().grants, "vell-app://localhost");
    const Case cases[] = {
        {"mailto:someone@example.com", true},
        {"tel:+3212345678", true},
        {"https://example.com/a?b#c", true},
        {"http://example.com/", true},
        {"MAILTO:someone@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"vell://new?agent=x", false},
        {"smb://server/share", false},
        {"https://example.com/\nsecond", false},
        {"example.com", false},
        {"HTTPS://b\xC3\xBC" "cher.example/", true},
    };
    for (const Case& c : cases) {
        auto checked = shell::opener_url_in_scope(layer, "plugin:opener|open_url", c.url);
        EXPECT_EQ(checked.has_value(), c.allowed) << c.url;
        if (!c.allowed) {
            EXPECT_EQ(checked.error(), std::string("Not allowed to open url ") + c.url);
        }
    }
    EXPECT_EQ(shell::opener_url_in_scope(layer, "plugin:opener|open_url", "HTTPS://b\xC3\xBC" "cher.example/a b").value(),
              "https://xn--bcher-kva.example/a%20b");
    EXPECT_EQ(shell::opener_url_in_scope(layer, "plugin:opener|open_url", "MAILTO:someone@example.com").value(),
              "mailto:someone@example.com");
}

}  // namespace
