#pragma once
// Which delivered links are the program's own: "vell://" links and the share links of the
// product's web domain.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// The first text that starts, ignoring the case of ASCII letters, with "vell://" or with
// "https://" + web domain + "/t/" or "/fr/t/"; answered unchanged.
std::optional<std::string> pick_share_link(const std::vector<std::string>& links,
                                           std::string_view web_domain);
std::optional<std::string> pick_share_link(const std::vector<std::string>& links);  // the built-in domain

}  // namespace vell
