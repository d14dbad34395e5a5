#pragma once
// The program's one HTTP client, over libcurl, for the framework's HTTP plug-in and updater and
// for the program's connectors alike: the caller's method, headers and body; the answer's
// status, status text, final address, headers and body.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/result.h"

namespace vell::http {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

enum class Redirects {
    none,        // a redirect is answered as it is
    https_only,  // followed, up to 10, to https addresses only
};

struct Request {
    std::string method = "GET";
    std::string url;  // absolute, already read by the URL parser and checked by the caller
    HeaderPairs headers;  // sent in this order
    std::optional<std::string> body;
    std::optional<std::chrono::milliseconds> connect_timeout;
    std::optional<std::chrono::milliseconds> total_timeout;  // from connecting until the body is read
    Redirects redirects = Redirects::none;
    bool accept_compressed = false;  // ask for any encoding libcurl decodes, and decode it
    // Connect to public addresses only (see private_address.h): every address the client is about
    // to connect to, after name resolution and on each redirect, is checked, and a private one is
    // refused before any byte is sent. The proxy the environment names is the machine's own
    // setting: its address is not refused, and what lies behind it is the proxy's to resolve.
    bool public_only = false;
};

// The text a request refused by `public_only` fails with, after the address.
inline constexpr const char* private_refusal_text = "is on this machine or a private network: not fetched";

struct Response {
    long status = 0;
    std::string status_text;
    std::string url;      // after redirects
    HeaderPairs headers;  // of the last answer, in the order received
    std::string body;

    // The last Content-Type header's value, empty when absent.
    std::string content_type() const;
};

// The text a cancelled exchange fails with.
inline constexpr const char* cancelled_text = "Request cancelled";

// Whether a method or header is safe to put on the wire as given (no separators or line breaks).
bool valid_method(std::string_view method);
bool valid_header(std::string_view name, std::string_view value);

// One connection cache: the requests sent through one client, one after the other, may share a
// connection; two clients never do. A failure is a request that could not be sent or completed,
// with libcurl's text; any status is a response. `cancelled` is polled while a request runs.
// The CA bundle is the system's, or the file CURL_CA_BUNDLE names (as for the curl tool).
class Client {
public:
    static shell::Result<Client> build();

    shell::Result<Response> send(const Request& request, const std::atomic<bool>* cancelled = nullptr);

    Client(Client&&) noexcept;
    Client& operator=(Client&&) noexcept;
    ~Client();

private:
    struct Handle;
    explicit Client(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

// One request on a client of its own.
shell::Result<Response> fetch(const Request& request, const std::atomic<bool>* cancelled = nullptr);

}  // namespace vell::http
