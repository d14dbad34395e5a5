#include "url_scope.h"

#include <cctype>

#include "base/url/url.h"

namespace shell {

namespace {

std::string scope_refusal(std::string_view url) { return "url not allowed on the configured scope: " + std::string(url); }

bool matches_any(const std::vector<std::string>& patterns, std::string_view url) {
    for (const std::string& pattern : patterns)
        if (scope_pattern_matches(pattern, url)) return true;
    return false;
}

bool has_controls(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

// Read by the program's URL Standard parser, the one every other address of the program goes
// through, so that what is checked here is what is fetched and what the rest of the program
// would read.
Result<std::string> canonical_web_url(std::string_view url) {
    std::string text(url);
    auto parsed = vell::url::parse(text);
    if (!parsed) return fail("invalid URL: " + text);
    if ((parsed->scheme != "http" && parsed->scheme != "https") || !parsed->host || parsed->host->empty())
        return fail("not an http or https URL: " + text);
    if (!parsed->username.empty() || !parsed->password.empty())
        return fail("an address with user information is not fetched: " + text);
    parsed->fragment.reset();
    return parsed->href();
}

Result<std::string> fetch_url_in_scope(const PermissionLayer& permissions, std::string_view command, std::string_view url) {
    auto canonical = canonical_web_url(url);
    if (!canonical || !permissions.in_scope(command, *canonical)) return fail(scope_refusal(url));
    return canonical;
}

Result<std::string> fetch_url_allowed(std::string_view url) {
    auto canonical = canonical_web_url(url);
    if (!canonical || !matches_any(web_fetch_patterns, *canonical)) return fail(scope_refusal(url));
    return canonical;
}

Result<std::string> opener_url_in_scope(const PermissionLayer& permissions, std::string_view command, std::string_view url) {
    // The address as the URL Standard reads it (scheme in lower case, a web address's host in
    // its ASCII form): the desktop is handed that, and that is what the scope judges. Control
    // characters, which the parser would drop silently, refuse the address instead.
    auto parsed = has_controls(url) ? Result<vell::url::Url>(fail("")) : vell::url::parse(url);
    if (!parsed || !permissions.in_scope(command, parsed->href()))
        return fail("Not allowed to open url " + std::string(url));
    return parsed->href();
}

}  // namespace shell
