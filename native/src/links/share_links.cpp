/*
 * Compares lower-cased copies of the links with a few fixed prefixes and returns the original text
 * of the first match. The order of the links decides, not the order of the prefixes.
 */
#include "links/share_links.h"

#include <algorithm>

#include "build_settings.h"

namespace vell {

namespace {

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; });
    return lower;
}

}  // namespace

std::optional<std::string> pick_share_link(const std::vector<std::string>& links, std::string_view web_domain) {
    const std::string domain = ascii_lower(web_domain);
    // The slash right after the domain keeps a longer host name that merely begins with it from
    // matching.
    const std::string prefixes[] = {
        "vell://",
        "https://" + domain + "/t/",
        "https://" + domain + "/fr/t/",
    };
    for (const auto& link : links) {
        const std::string lower = ascii_lower(link);
        for (const auto& prefix : prefixes)
            if (lower.starts_with(prefix)) return link;
    }
    return std::nullopt;
}

std::optional<std::string> pick_share_link(const std::vector<std::string>& links) {
    return pick_share_link(links, build::web_domain);
}

}  // namespace vell
