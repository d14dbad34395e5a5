#pragma once
// Which addresses the plug-ins may reach. A scope pattern is matched against the address as it
// will be used: read by the program's URL Standard parser and serialised again, so text such as
// "http://127.0.0.1:80@host/" cannot pass for a loopback address, and the address fetched or
// opened is the one checked.
#include <string>
#include <string_view>
#include <vector>

#include "../permissions.h"
#include "../result.h"

namespace shell {

// What the web page and the updater may fetch: any https address, and plain http to this
// machine's own servers (local model servers, the local back end).
inline const std::vector<std::string> web_fetch_patterns{"https://**", "http://127.0.0.1:*", "http://localhost:*"};

// An absolute http(s) address as the URL Standard serialises it, without its fragment.
// Addresses with user information are refused.
Result<std::string> canonical_web_url(std::string_view url);

// The canonical address when it lies within `command`'s scope; else the framework's refusal
// "url not allowed on the configured scope: {url}".
Result<std::string> fetch_url_in_scope(const PermissionLayer& permissions, std::string_view command, std::string_view url);

// The same rule without a grant: the updater's endpoint and package addresses.
Result<std::string> fetch_url_allowed(std::string_view url);

// The address when the opener's scope allows it (the scheme compared in lower case); else
// "Not allowed to open url {url}".
Result<std::string> opener_url_in_scope(const PermissionLayer& permissions, std::string_view command, std::string_view url);

}  // namespace shell
