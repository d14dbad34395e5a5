#include <libsoup/soup.h>

#include "../origin.h"
#include "gtk_parts.h"

namespace shell::gtk {

namespace {
// The page has no inline script; this keeps it that way and rules out plug-ins and <base>.
constexpr const char* page_policy = "script-src 'self'; object-src 'none'; base-uri 'none'";

bool is_html(std::string_view type) { return type.starts_with("text/html"); }

void answer(WebKitURISchemeRequest* request, int status, std::string_view type, GBytes* body) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, std::string(type).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Headers set here replace the response's own: without this one, the page's fetch answers
    // would carry no content type.
    soup_message_headers_append(headers, "Content-Type", std::string(type).c_str());
    if (is_html(type)) soup_message_headers_append(headers, "Content-Security-Policy", page_policy);
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    // The page loads its module scripts and style sheet with "crossorigin": the engine checks
    // them as CORS requests even on the page's own origin.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(app_origin).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void not_found(WebKitURISchemeRequest* request) {
    static const char text[] = "not found";
    GBytes* body = g_bytes_new_static(text, sizeof text - 1);
    answer(request, 404, "text/plain; charset=utf-8", body);
    g_bytes_unref(body);
}

bool on_app_host(WebKitURISchemeRequest* request) {
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return false;
    const char* host = g_uri_get_host(uri);
    bool ours = host && std::string_view(host) == app_host && g_uri_get_port(uri) == -1;
    g_uri_unref(uri);
    return ours;
}
}  // namespace

// The query is not part of the lookup: WebKit hands the path alone.
void serve_asset(WebKitURISchemeRequest* request, const EmbeddedAssets* assets) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!assets || !path || !on_app_host(request)) return not_found(request);
    auto bytes = assets->read(path);
    if (!bytes) return not_found(request);
    auto* plain = new std::vector<uint8_t>(std::move(*bytes));
    GBytes* body = g_bytes_new_with_free_func(plain->data(), plain->size(),
                                              [](gpointer data) { delete static_cast<std::vector<uint8_t>*>(data); }, plain);
    answer(request, 200, content_type_for(path), body);
    g_bytes_unref(body);
}

}  // namespace shell::gtk

namespace shell::gtk {

void serve_large_answer(WebKitURISchemeRequest* request, LargeAnswers& answers, std::string_view token) {
    auto reply = on_app_host(request) ? answers.take(token) : std::nullopt;
    if (!reply) return not_found(request);
    // The text moves into the body: no copy, and the engine reads it in chunks.
    auto* owned = new std::string(std::move(*reply));
    GBytes* body = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    answer(request, 200, "application/json", body);
    g_bytes_unref(body);
}

}  // namespace shell::gtk
