/*
 * Holds the table of special schemes with their default ports and writes a URL record back as
 * text. Both scheme lookups compare exactly, so they expect the lower-case scheme that the record
 * holds. Serialising adds separators but no escaping, because the fields are stored already
 * encoded.
 */
#include "url.h"

#include <array>
#include <utility>

namespace vell::url {

namespace {

constexpr std::array<std::pair<std::string_view, std::optional<uint16_t>>, 6> special_schemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

}  // namespace

bool is_special_scheme(std::string_view scheme) {
    for (const auto& [name, port] : special_schemes)
        if (name == scheme) return true;
    return false;
}

// nullopt has two meanings: the scheme is not special, or it is "file", which has no port.
std::optional<uint16_t> default_port(std::string_view scheme) {
    for (const auto& [name, port] : special_schemes)
        if (name == scheme) return port;
    return std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(scheme); }

std::string Url::path_string() const {
    if (opaque_path) return *opaque_path;
    std::string out;
    // Each segment brings its own slash: no segments give "", one empty segment gives "/".
    for (const auto& segment : path) {
        out.push_back('/');
        out += segment;
    }
    return out;
}

std::string Url::href() const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out.push_back('@');
        }
        out += *host;
        if (port) out += ":" + std::to_string(*port);
    } else if (!opaque_path && path.size() > 1 && path.front().empty()) {
        // Without this "/." the path's leading "//" would read back as an authority.
        out += "/.";
    }
    out += path_string();
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

}  // namespace vell::url
