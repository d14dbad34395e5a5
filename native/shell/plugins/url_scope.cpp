#include "url_scope.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace shell {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string value = text;
    curl_free(text);
    return value;
}

std::string scope_refusal(std::string_view url) { return "url not allowed on the configured scope: " + std::string(url); }

bool matches_any(const std::vector<std::string>& patterns, std::string_view url) {
    for (const std::string& pattern : patterns)
        if (scope_pattern_matches(pattern, url)) return true;
    return false;
}

}  // namespace

Result<std::string> canonical_web_url(std::string_view url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed) return fail("out of memory");
    std::string text(url);
    if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return fail("invalid URL: " + text);
    auto scheme = part(parsed.get(), CURLUPART_SCHEME);
    auto host = part(parsed.get(), CURLUPART_HOST);
    if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty())
        return fail("not an http or https URL: " + text);
    if (part(parsed.get(), CURLUPART_USER) || part(parsed.get(), CURLUPART_PASSWORD))
        return fail("an address with user information is not fetched: " + text);
    for (char& c : *host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string canonical = *scheme + "://" + *host;
    if (auto port = part(parsed.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) canonical += ":" + *port;
    canonical += part(parsed.get(), CURLUPART_PATH).value_or("/");
    if (auto query = part(parsed.get(), CURLUPART_QUERY)) canonical += "?" + *query;
    return canonical;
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
    std::string normalized(url);
    auto colon = normalized.find(':');
    if (colon != std::string::npos)
        for (std::size_t i = 0; i < colon; ++i)
            normalized[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(normalized[i])));
    bool controls = false;
    for (unsigned char c : normalized) controls = controls || c < 0x20 || c == 0x7f;
    if (colon == std::string::npos || controls || !permissions.in_scope(command, normalized))
        return fail("Not allowed to open url " + std::string(url));
    return normalized;
}

}  // namespace shell
