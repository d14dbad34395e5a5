/*
 * Chooses the content type for a path by comparing its ending with a fixed table of extensions,
 * and falls back to a generic binary type when none fits.
 */
#include <algorithm>
#include <array>
#include <utility>

#include "assets.h"

namespace shell {

namespace {
// Module scripts are refused by the web view unless served with a JavaScript type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> content_types{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".txt", "text/plain; charset=utf-8"},
    {".wasm", "application/wasm"},
}};

// Only the text is lowered, so the suffix must be given in lower case: "/A.HTML" matches ".html".
// The length check keeps the iterator from starting before the text.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}
}  // namespace

std::string_view content_type_for(std::string_view path) {
    // "/app.js?v=2" is cut to "/app.js"; without a query or fragment the whole path stays.
    path = path.substr(0, path.find_first_of("?#"));
    // Every extension includes its dot, so ".js" cannot match "/a.mjs" and the table's order does
    // not matter.
    for (const auto& [extension, type] : content_types)
        if (ends_with_ignoring_case(path, extension)) return type;
    return "application/octet-stream";
}

}  // namespace shell
