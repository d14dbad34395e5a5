/*
 * Sends one HTTP request at a time over a reusable libcurl handle and gathers the answer into a
 * Response. Client::send checks the method and headers, resets the handle, sets its options and
 * blocks in curl_easy_perform. During that call libcurl runs the callbacks here, which share one
 * Exchange on send's stack: they vet each new socket, collect headers and body, and poll the
 * cancel flag. Afterwards send turns libcurl's code, together with what the callbacks noted, into
 * a failure text or the finished response.
 */
#include "base/http/http_exchange.h"

#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "base/http/private_address.h"
#include "base/http/status_reason.h"

namespace vell::http {

namespace {

// Clients may be built on several threads at once; call_once makes the later ones wait until the
// global set-up is done.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns the header lines of one request. libcurl copies each line as it is appended but uses the
// list itself during the transfer, so this object has to outlive curl_easy_perform.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// A copy of a resolved address, because the resolver's own list is freed before the request
// starts.
struct Endpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// What the callbacks of a single request share. The handle keeps raw pointers to it, which the
// reset at the start of the next send clears.
struct Exchange {
    Response response;
    const std::atomic<bool>* cancelled = nullptr;
    std::vector<Endpoint> proxy;  // the addresses of the environment's https proxy
    std::string refused;          // the private address a connection was refused to
};

// The https proxy the environment names, as libcurl reads it: its host and port (1080 when
// not written), or nothing.
std::optional<std::pair<std::string, std::string>> environment_proxy() {
    std::string_view text;
    // The first variable that is set and not empty wins, with the lower-case name tried before the
    // upper-case one.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        if (const char* value = std::getenv(name); value && *value) {
            text = value;
            break;
        }
    }
    if (text.empty()) return std::nullopt;
    if (auto scheme = text.find("://"); scheme != std::string_view::npos) text.remove_prefix(scheme + 3);
    text = text.substr(0, text.find('/'));
    if (auto at = text.rfind('@'); at != std::string_view::npos) text.remove_prefix(at + 1);
    std::string_view host = text, port;
    // An IPv6 address has colons of its own, so its port is looked for only after the bracket:
    // "[::1]:3128" gives "::1" and "3128".
    if (text.starts_with('[')) {
        auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = text.substr(1, close - 1);
        if (text.substr(close + 1).starts_with(':')) port = text.substr(close + 2);
    } else if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (host.empty()) return std::nullopt;
    return std::pair(std::string(host), port.empty() ? std::string("1080") : std::string(port));
}

// With no proxy, or one whose name does not resolve, the list is empty and on_open_socket exempts
// no address.
std::vector<Endpoint> proxy_endpoints() {
    std::vector<Endpoint> endpoints;
    auto proxy = environment_proxy();
    if (!proxy) return endpoints;
    addrinfo hints{};
    // Asking for stream sockets only avoids getting the same address once per socket type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(proxy->first.c_str(), proxy->second.c_str(), &hints, &found) != 0) return endpoints;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Endpoint endpoint;
        std::memcpy(&endpoint.address, entry->ai_addr, entry->ai_addrlen);
        endpoint.length = entry->ai_addrlen;
        endpoints.push_back(endpoint);
    }
    freeaddrinfo(found);
    return endpoints;
}

// The bytes compared include the port, so another service on the proxy's host is not exempt from
// the private address check.
bool same_endpoint(const Endpoint& endpoint, const sockaddr* address, socklen_t length) {
    return endpoint.length == length && std::memcmp(&endpoint.address, address, length) == 0;
}

// Creates each socket libcurl connects with, after checking where it goes: the check sees the
// address actually connected to, whatever the name resolved to and wherever a redirect led.
curl_socket_t on_open_socket(void* target, curlsocktype purpose, curl_sockaddr* address) {
    auto* exchange = static_cast<Exchange*>(target);
    const auto* destination = &address->addr;
    if (purpose == CURLSOCKTYPE_IPCXN && private_destination(destination, address->addrlen) &&
        std::none_of(exchange->proxy.begin(), exchange->proxy.end(),
                     [&](const Endpoint& proxy) { return same_endpoint(proxy, destination, address->addrlen); })) {
        // libcurl will only report that it could not connect; the address is kept so that send can
        // name it.
        exchange->refused = address_text(destination, address->addrlen);
        return CURL_SOCKET_BAD;
    }
    // Close-on-exec keeps the connection from being inherited by programs this process starts.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Called once per piece of the body, in order. Returning any other number than the bytes given
// would make libcurl abort the transfer.
size_t on_body(char* data, size_t size, size_t count, void* target) {
    static_cast<Exchange*>(target)->response.body.append(data, size * count);
    return size * count;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return std::string(text);
}

// Every answer of a redirect chain starts with a status line; only the last one's headers count.
size_t on_header(char* data, size_t size, size_t count, void* target) {
    auto& response = static_cast<Exchange*>(target)->response;
    std::string_view line(data, size * count);
    // "HTTP/1.1 404 Not Found" has its second space at index 12, so the text is "Not Found".
    // Without a second space, or with nothing after it, the text stays empty and send fills it in.
    if (line.starts_with("HTTP/")) {
        response.headers.clear();
        auto first_space = line.find(' ');
        auto second_space = first_space == std::string_view::npos ? first_space : line.find(' ', first_space + 1);
        response.status_text = second_space == std::string_view::npos ? "" : trimmed(line.substr(second_space + 1));
        return size * count;
    }
    auto colon = line.find(':');
    // The blank line that ends the headers has no colon and is skipped, as is a line with an empty
    // name.
    if (colon != std::string_view::npos && colon > 0)
        response.headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    return size * count;
}

// A non-zero answer makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. Without a flag the request
// cannot be cancelled.
int on_progress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* cancelled = static_cast<Exchange*>(target)->cancelled;
    return cancelled && cancelled->load() ? 1 : 0;
}

// Takes an unsigned char because isalnum is undefined for negative values.
bool token_character(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A body decides first, whatever the method: it is sent as POST data, with the method's word
// replaced if it is not POST. libcurl does not copy the body, so the request has to stay alive and
// unchanged until the transfer ends.
void set_method(CURL* handle, const Request& request) {
    if (request.body) {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body->data());
        // The explicit size lets a body contain zero bytes, which would otherwise end it early.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        if (request.method != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "POST") {
        // A POST without a body still needs empty data; otherwise libcurl would ask its read
        // callback for some, which by default reads standard input.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
    } else if (request.method == "HEAD") {
        // Tells libcurl not to wait for a body, which a HEAD answer never has even if it states a
        // length.
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        // A DELETE without a body, for example, is set up as a GET with only the word changed.
        if (request.method != "GET") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
}

}  // namespace

std::string Response::content_type() const {
    // Searched from the end so that the last one wins, and without regard to case, since header
    // names may arrive in any.
    for (auto header = headers.rbegin(); header != headers.rend(); ++header)
        if (strcasecmp(header->first.c_str(), "Content-Type") == 0) return header->second;
    return "";
}

bool valid_method(std::string_view method) {
    if (method.empty()) return false;
    for (unsigned char c : method)
        if (!token_character(c)) return false;
    return true;
}

// A line break in the value would end the header and let the rest pass as another one.
bool valid_header(std::string_view name, std::string_view value) {
    if (!valid_method(name)) return false;  // a header name is a token too
    for (unsigned char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// Defined here so that the header needs no libcurl. The moves and the destructor below are
// defaulted here too, because unique_ptr needs the complete type to delete it.
struct Client::Handle {
    CURL* curl = nullptr;
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

Client::Client(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;
Client::~Client() = default;

shell::Result<Client> Client::build() {
    init_curl_once();
    auto handle = std::make_unique<Handle>();
    handle->curl = curl_easy_init();
    if (!handle->curl) return shell::fail("the HTTP client could not be built");
    return Client(std::move(handle));
}

// Failures of the checks return before anything is sent. The client is for one request at a time,
// since each send resets and reconfigures the same handle.
shell::Result<Response> Client::send(const Request& request, const std::atomic<bool>* cancelled) {
    if (!valid_method(request.method)) return shell::fail("invalid HTTP method: " + request.method);
    CURL* handle = handle_->curl;
    // Reset keeps the connection cache, so requests of one client may share a connection.
    curl_easy_reset(handle);

    HeaderList headers;
    for (const auto& [name, value] : request.headers) {
        if (!valid_header(name, value)) return shell::fail("invalid header: " + name);
        headers.add(name + ": " + value);
    }
    // libcurl would otherwise hold back a body waiting for "100 Continue", which servers
    // rarely send.
    if (request.body) headers.add("Expect:");

    Exchange exchange;
    exchange.cancelled = cancelled;
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    // HTTP(S) only: an address naming another scheme (file:, ftp:, ...) must not make the client
    // read or send anything else.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    if (request.redirects == Redirects::https_only) {
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    if (request.accept_compressed) curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    if (request.public_only) {
        // Collected before the transfer, because on_open_socket compares each private destination
        // with this list.
        exchange.proxy = proxy_endpoints();
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, on_open_socket);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &exchange);
        // A connection kept from an earlier request was never checked.
        curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    }
    set_method(handle, request);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    // Progress calls are off by default; without this on_progress would never run and cancelling
    // would have no effect.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
    if (request.connect_timeout) curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout->count()));
    if (request.total_timeout) curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout->count()));
    if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle && *bundle) curl_easy_setopt(handle, CURLOPT_CAINFO, bundle);

    CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_ABORTED_BY_CALLBACK) return shell::fail(cancelled_text);
    // Both conditions are needed: a host may have a private and a public address, so one can be
    // refused and the request still succeed through the other.
    if (code == CURLE_COULDNT_CONNECT && !exchange.refused.empty())
        return shell::fail("the address " + exchange.refused + " " + private_refusal_text);
    // A redirect the protocol rule refused leaves the refused address as the effective one.
    char* reached = nullptr;
    // If the effective address equals the requested one, the request itself named the unsupported
    // scheme, and libcurl's own text is used instead.
    if (code == CURLE_UNSUPPORTED_PROTOCOL && curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &reached) == CURLE_OK &&
        reached && request.url != reached)
        return shell::fail("a redirect to " + std::string(reached) + " is not followed: only https addresses are");
    // The buffer started out empty, so an empty one means libcurl wrote no detail and the general
    // text for the code is used.
    if (code != CURLE_OK) return shell::fail(detail[0] ? std::string(detail) : std::string(curl_easy_strerror(code)));

    Response& response = exchange.response;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    char* final_url = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &final_url);
    response.url = final_url ? final_url : request.url;
    // HTTP/2 answers carry no reason phrase; the registry's phrase stands in.
    if (response.status_text.empty() && response.status > 0 && response.status < 1000)
        response.status_text = std::string(registry_reason(static_cast<uint16_t>(response.status)).value_or(""));
    // The response is a reference into the exchange, so without the move it would be copied, body
    // included.
    return std::move(response);
}

// The client ends with this call and its connection with it, so nothing is reused between two
// fetches.
shell::Result<Response> fetch(const Request& request, const std::atomic<bool>* cancelled) {
    TRY(Client client, Client::build());
    return client.send(request, cancelled);
}

}  // namespace vell::http
