#pragma once
// One HTTP client per command call: every request of the call goes through it, one after the
// other, so a connection may be reused within the call and never across calls. It is the
// program's one HTTP client (base/http) with the connectors' time limit.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"

namespace vell::net {

struct Header {
    std::string name;
    std::string value;
};

struct Request {
    std::string method;  // "GET" or "POST"
    std::string url;     // absolute; the client parses it
    std::vector<Header> headers;  // sent in this order, after the client's own
    std::optional<std::string> body;
};

struct Response {
    long status = 0;
    std::string content_type;  // the Content-Type header's value, empty when absent
    std::string body;          // the raw bytes

    // The body as UTF-8 text, decoded by the charset the Content-Type names.
    std::string text() const;
    bool ok() const { return status >= 200 && status <= 299; }
};

class HttpClient {
public:
    // The limit covers a whole request, from connecting until the body has been read.
    static shell::Result<HttpClient> build(std::chrono::milliseconds total_timeout);

    // Fails only when the request cannot be sent or completed, with the client's own text;
    // any status is a response.
    shell::Result<Response> send(const Request& request);

    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;
    ~HttpClient();

private:
    struct Handle;
    explicit HttpClient(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

// The limit every connector request has.
inline constexpr std::chrono::milliseconds connector_timeout{8000};

}  // namespace vell::net
