#pragma once
// The page-host list: the sites, each with its subdomains, that agents may read in the
// program's windows. Kept only in the device settings document, member `page_hosts`.
#include <string>
#include <vector>

#include "shell/json.h"
#include "shell/result.h"

namespace vell {

// Each element made a page host (lower case, no scheme, port, path, trailing dots or leading
// "www."), blanks skipped and duplicates dropped. The first element that is no site fails the
// whole list with "{site} is not a site".
shell::Result<std::vector<std::string>> clean_page_hosts(const std::vector<std::string>& hosts);

// The text elements of the document's `page_hosts` array; none when it is not an array.
std::vector<std::string> page_hosts_in(const shell::Json& settings);

// The commands. `page_hosts` never fails; `page_hosts_set` stores the cleaned list and
// answers it, or fails before touching the file.
std::vector<std::string> page_hosts();
shell::Result<std::vector<std::string>> page_hosts_set(const std::vector<std::string>& hosts);

}  // namespace vell
