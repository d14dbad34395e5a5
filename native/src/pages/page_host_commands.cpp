#include "pages/page_hosts.h"
#include "runner/runner_settings.h"

namespace vell {

std::vector<std::string> page_hosts() { return page_hosts_in(read_runner_settings()); }

shell::Result<std::vector<std::string>> page_hosts_set(const std::vector<std::string>& hosts) {
    // Every element is checked before the file is read, so a bad list leaves it untouched.
    TRY(auto cleaned, clean_page_hosts(hosts));
    shell::Json settings = read_runner_settings();
    settings["page_hosts"] = cleaned;
    TRY_VOID(write_runner_settings(settings));
    return cleaned;
}

}  // namespace vell
