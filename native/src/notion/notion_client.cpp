/*
 * Carries out one HTTP exchange with the Notion API and answers parsed JSON or an error text.
 * notion_get is notion_request without a body, and the base address is read from the environment
 * anew for each request.
 */
#include "notion/notion_client.h"

#include <cstdlib>

#include "net/json_text.h"
#include "base/http/status_reason.h"

namespace vell::notion {

std::string notion_api_base() {
    const char* setting = std::getenv("VELL_NOTION_API_URL");
    if (setting && setting[0] != '\0') return setting;
    return default_api_base;
}

shell::Result<shell::Json> notion_request(net::HttpClient& client, const std::string& key, const std::string& path,
                                          const std::optional<shell::Json>& body) {
    // The path is joined as it stands, so it must begin with "/" and carry any query string
    // itself.
    net::Request request{body ? "POST" : "GET", notion_api_base() + path, {}, std::nullopt};
    if (body) {
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = net::compact_json(*body);
    }
    request.headers.push_back({"Authorization", "Bearer " + key});
    request.headers.push_back({"Notion-Version", notion_version});
    TRY(net::Response response, client.send(request));
    std::string text = response.text();
    // The status is judged before parsing, so a refusal with a body that is not JSON still reports
    // its status.
    if (!response.ok()) {
        auto status = static_cast<uint16_t>(response.status);
        return shell::fail("notion " + std::to_string(status) + " " + http::reason_phrase(status));
    }
    return net::parse_json(text);
}

shell::Result<shell::Json> notion_get(net::HttpClient& client, const std::string& key, const std::string& path) {
    return notion_request(client, key, path, std::nullopt);
}

}  // namespace vell::notion
