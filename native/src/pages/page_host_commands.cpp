#include "pages/page_hosts.h"
#include "runner/runner_settings.h"

namespace vell {

std::vector<std::string> page_hosts() { return page_hosts_in(read_runner_settings()); }

shell::Result<std::vector<std::string>> page_hosts_set(const std::vector<std::string>& hosts) {
    // Every element is checked before the file is read, so a bad list leaves it untouched.
    TRY(auto cleaned, clean_page_hosts(hosts));
    TRY_VOID(change_runner_settings([&](shell::Json& settings) { settings["page_hosts"] = cleaned; }));
    return cleaned;
}

}  // namespace vell
