#pragma once
// One request to the Notion API with the device's integration key.
#include <optional>
#include <string>

#include "net/http_client.h"
#include "shell/json.h"
#include "shell/result.h"

namespace vell::notion {

inline constexpr const char* notion_version = "2022-06-28";
inline constexpr const char* default_api_base = "https://api.notion.com/v1";

// The public API's base address (version 1): VELL_NOTION_API_URL when set and not empty, so a
// stand-in service can take its place; else the public address.
std::string notion_api_base();

// With a body: a POST of compact JSON; without: a GET. A refusal answers "notion " + status +
// " " + the registry's reason phrase; the body of a refusal is not looked at.
shell::Result<shell::Json> notion_request(net::HttpClient& client, const std::string& key, const std::string& path,
                                          const std::optional<shell::Json>& body);

shell::Result<shell::Json> notion_get(net::HttpClient& client, const std::string& key, const std::string& path);

}  // namespace vell::notion
