/*
 * Wraps the base HTTP client behind a private handle, translating each request into its exchange
 * type and each answer back into the plain structs. The time limit given at build is kept in the
 * handle and set on every exchange.
 */
#include "net/http_client.h"

#include "base/http/http_exchange.h"
#include "net/body_text.h"

namespace vell::net {

struct HttpClient::Handle {
    http::Client client;
    std::chrono::milliseconds timeout{};
};

// The move operations and destructor are defined here, where Handle is complete, since unique_ptr
// needs the full type to delete it. A moved-from client holds no handle and must not send.
HttpClient::HttpClient(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

shell::Result<HttpClient> HttpClient::build(std::chrono::milliseconds total_timeout) {
    TRY(http::Client client, http::Client::build());
    return HttpClient(std::make_unique<Handle>(Handle{std::move(client), total_timeout}));
}

shell::Result<Response> HttpClient::send(const Request& request) {
    http::Request exchange{.method = request.method, .url = request.url, .body = request.body,
                           .total_timeout = handle_->timeout};
    for (const Header& header : request.headers) exchange.headers.emplace_back(header.name, header.value);
    // The services answer in place: a redirect is answered as it is, never followed.
    TRY(http::Response answer, handle_->client.send(exchange));
    // The content type is read before the body is moved out, as the members are initialised in
    // order.
    return Response{.status = answer.status, .content_type = answer.content_type(), .body = std::move(answer.body)};
}

std::string Response::text() const { return decode_body_text(body, content_type); }

}  // namespace vell::net
