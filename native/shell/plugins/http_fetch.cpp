#include "http_fetch.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "net/status_reason.h"

namespace shell {

namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Exchange {
    FetchResponse response;
    const std::atomic<bool>* cancelled = nullptr;
};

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
    if (line.starts_with("HTTP/")) {
        response.headers.clear();
        auto first_space = line.find(' ');
        auto second_space = first_space == std::string_view::npos ? first_space : line.find(' ', first_space + 1);
        response.status_text = second_space == std::string_view::npos ? "" : trimmed(line.substr(second_space + 1));
        return size * count;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        response.headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    return size * count;
}

int on_progress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* cancelled = static_cast<Exchange*>(target)->cancelled;
    return cancelled && cancelled->load() ? 1 : 0;
}

bool token_character(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool valid_method(std::string_view method) {
    if (method.empty()) return false;
    for (unsigned char c : method)
        if (!token_character(c)) return false;
    return true;
}

bool valid_header(std::string_view name, std::string_view value) {
    if (!valid_method(name)) return false;  // a header name is a token too
    for (unsigned char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

Result<FetchResponse> perform_fetch(const FetchRequest& request, const std::atomic<bool>* cancelled) {
    init_curl_once();
    if (!valid_method(request.method)) return fail("invalid HTTP method: " + request.method);
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return fail("the HTTP client could not be built");
    CURL* handle = curl.get();

    curl_slist* raw_list = nullptr;
    for (const auto& [name, value] : request.headers) {
        if (!valid_header(name, value)) return fail("invalid header: " + name);
        raw_list = curl_slist_append(raw_list, (name + ": " + value).c_str());
    }
    // libcurl would otherwise hold back a body waiting for "100 Continue".
    if (request.body) raw_list = curl_slist_append(raw_list, "Expect:");
    std::unique_ptr<curl_slist, ListDeleter> headers(raw_list);

    Exchange exchange;
    exchange.cancelled = cancelled;
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    if (request.method == "HEAD") curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    else if (request.method != "GET" || request.body) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.body) {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
    if (request.connect_timeout) curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout->count()));
    if (request.total_timeout) curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout->count()));
    if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle && *bundle) curl_easy_setopt(handle, CURLOPT_CAINFO, bundle);

    CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_ABORTED_BY_CALLBACK) return fail(fetch_cancelled_text);
    // A redirect the protocol rule refused leaves the refused address as the effective one.
    char* reached = nullptr;
    if (code == CURLE_UNSUPPORTED_PROTOCOL && curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &reached) == CURLE_OK &&
        reached && request.url != reached)
        return fail("a redirect to " + std::string(reached) + " is not followed: only https addresses are");
    if (code != CURLE_OK) return fail(detail[0] ? std::string(detail) : std::string(curl_easy_strerror(code)));

    FetchResponse& response = exchange.response;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    char* final_url = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &final_url);
    response.url = final_url ? final_url : request.url;
    // HTTP/2 answers carry no reason phrase; the registry's phrase stands in.
    if (response.status_text.empty() && response.status > 0 && response.status < 1000)
        response.status_text = std::string(vell::net::registry_reason(static_cast<uint16_t>(response.status)).value_or(""));
    return std::move(response);
}

}  // namespace shell
