/*
 * Normalises entered sites to bare host names and reads the stored list back from the settings.
 * Duplicates are looked for after normalising, so different spellings of one site collapse into
 * the first. Reading back does no cleaning and answers the stored texts as they are.
 */
#include <algorithm>

#include "base/url/url.h"
#include "pages/page_hosts.h"
#include "runner/unicode_text.h"

namespace vell {

namespace {

shell::Result<std::string> page_host_of(std::string_view element) {
    std::string_view site = trim_white_space(element);
    while (site.starts_with('.')) site.remove_prefix(1);
    const std::string given(site);
    const auto not_a_site = [&] { return shell::fail(given + " is not a site"); };

    const std::string address = given.find("://") != std::string::npos ? given : "https://" + given;
    const auto url = url::parse(address);
    if (!url || !url->host || (url->scheme != "http" && url->scheme != "https")) return not_a_site();
    std::string host = *url->host;
    while (host.ends_with('.')) host.pop_back();
    if (host.empty()) return not_a_site();
    std::transform(host.begin(), host.end(), host.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; });
    if (host.starts_with("www.")) {
        host.erase(0, 4);
        if (host.empty()) return not_a_site();
    }
    if (host.find('.') == std::string::npos || host.starts_with('.')) return not_a_site();
    return host;
}

}  // namespace

shell::Result<std::vector<std::string>> clean_page_hosts(const std::vector<std::string>& hosts) {
    std::vector<std::string> cleaned;
    for (const auto& element : hosts) {
        if (trim_white_space(element).empty()) continue;
        TRY(auto host, page_host_of(element));
        if (std::find(cleaned.begin(), cleaned.end(), host) == cleaned.end()) cleaned.push_back(std::move(host));
    }
    return cleaned;
}

std::vector<std::string> page_hosts_in(const shell::Json& settings) {
    std::vector<std::string> hosts;
    if (!settings.is_object()) return hosts;
    const auto member = settings.find("page_hosts");
    if (member == settings.end() || !member->is_array()) return hosts;
    for (const auto& element : *member)
        if (element.is_string()) hosts.push_back(element.get<std::string>());
    return hosts;
}

}  // namespace vell
