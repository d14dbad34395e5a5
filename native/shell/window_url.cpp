/*
 * Completes window addresses and reduces them to origins that can be compared as plain strings.
 * Both jobs rest on the same scheme test: an address that passes it is absolute, and the rest are
 * taken as paths on app_origin. The app check compares exact text, so origin_of lowercases scheme
 * and host before it answers.
 */
#include "window_url.h"

#include <algorithm>
#include <cctype>

#include "origin.h"

namespace shell {

namespace {
// An absolute address starts with a scheme: a letter, then letters, digits, "+", "-" or ".",
// then ":".
bool has_scheme(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    // The casts matter because the character functions are undefined for negative char values,
    // which non-ASCII bytes can have.
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    return std::all_of(url.begin(), url.begin() + colon, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

std::string resolve_window_url(std::string_view url) {
    if (has_scheme(url)) return std::string(url);
    std::string resolved(app_origin);
    if (!url.starts_with('/')) resolved += '/';
    resolved += url;
    return resolved;
}

std::string origin_of(std::string_view url) {
    std::size_t authority = url.find("://");
    if (!has_scheme(url) || authority == std::string_view::npos || authority != url.find(':')) return "null";
    std::size_t end = url.find_first_of("/?#", authority + 3);
    if (end == std::string_view::npos) end = url.size();
    std::string_view host = url.substr(authority + 3, end - authority - 3);
    host = host.substr(host.find('@') == std::string_view::npos ? 0 : host.find('@') + 1);
    return lower(url.substr(0, authority)) + "://" + lower(host);
}

bool is_app_url(std::string_view url) { return origin_of(url) == app_origin; }

}  // namespace shell
