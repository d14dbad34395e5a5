#pragma once
// One HTTP exchange with libcurl, as the HTTP plug-in and the updater make it: the caller's
// method, headers and body; the answer's status, status text, final address, headers and body.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../result.h"

namespace shell {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

struct FetchRequest {
    std::string method = "GET";
    std::string url;  // already checked against its scope
    HeaderPairs headers;
    std::optional<std::string> body;
    std::optional<std::chrono::milliseconds> connect_timeout;
    std::optional<std::chrono::milliseconds> total_timeout;
};

struct FetchResponse {
    long status = 0;
    std::string status_text;
    std::string url;  // after redirects
    HeaderPairs headers;  // of the last answer, in the order received
    std::string body;
};

// Redirects are followed to https addresses only, so an allowed address cannot lead the
// request to a plain-http one. `cancelled` is polled while the exchange runs.
// The CA bundle is the system's, or the file CURL_CA_BUNDLE names (as for the curl tool).
Result<FetchResponse> perform_fetch(const FetchRequest& request, const std::atomic<bool>* cancelled = nullptr);

// The text a cancelled exchange fails with.
inline constexpr const char* fetch_cancelled_text = "Request cancelled";

// Whether a method or header is safe to put on the wire as given (no separators or line breaks).
bool valid_method(std::string_view method);
bool valid_header(std::string_view name, std::string_view value);

}  // namespace shell
