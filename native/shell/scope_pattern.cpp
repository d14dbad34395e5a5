#include "permissions.h"

namespace shell {

// URL scopes are globs over the whole address: "*" and "**" both stand for any run of
// characters, so "https://*" admits every https address with its path and query. Everything
// else is compared literally, case-sensitively.
bool scope_pattern_matches(std::string_view pattern, std::string_view url) {
    std::size_t p = 0, u = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (u < url.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            star = p;
            resume = u;
        } else if (p < pattern.size() && pattern[p] == url[u]) {
            ++p;
            ++u;
        } else if (star != std::string_view::npos) {
            p = star;
            u = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace shell
