#include "net/http_client.h"

#include <curl/curl.h>

#include <mutex>

#include "net/body_text.h"

namespace vell::net {

namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t append_body(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

std::string error_text(CURLcode code, const char* detail) {
    if (detail[0] != '\0') return detail;
    return curl_easy_strerror(code);
}

}  // namespace

struct HttpClient::Handle {
    CURL* curl = nullptr;
    std::chrono::milliseconds timeout{};
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

HttpClient::HttpClient(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

shell::Result<HttpClient> HttpClient::build(std::chrono::milliseconds total_timeout) {
    init_curl_once();
    auto handle = std::make_unique<Handle>();
    handle->curl = curl_easy_init();
    if (!handle->curl) return shell::fail("the HTTP client could not be built");
    handle->timeout = total_timeout;
    return HttpClient(std::move(handle));
}

shell::Result<Response> HttpClient::send(const Request& request) {
    CURL* curl = handle_->curl;
    // Reset keeps the connection cache, so requests of one call may share a connection.
    curl_easy_reset(curl);
    char detail[CURL_ERROR_SIZE] = {};
    Response response;
    HeaderList headers;
    for (const Header& header : request.headers) headers.add(header.name + ": " + header.value);
    // libcurl would otherwise hold back larger bodies waiting for "100 Continue", which the
    // services never send.
    if (request.body) headers.add("Expect:");

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(handle_->timeout.count()));
    // The services are reached over HTTP(S) only: a stored address naming another scheme (file:,
    // ftp:, ...) must not make the client read or send anything else.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    if (request.body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    } else if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) return shell::fail(error_text(code, detail));
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    char* content_type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &content_type);
    if (content_type) response.content_type = content_type;
    return response;
}

std::string Response::text() const { return decode_body_text(body, content_type); }

}  // namespace vell::net
