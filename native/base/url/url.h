#pragma once
// A URL as the WHATWG URL Standard defines it: the record, its parser and its serialisation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace vell::url {

struct Url {
    std::string scheme;  // lower case, without ":"
    std::string username;
    std::string password;
    std::optional<std::string> host;  // serialised; none for URLs without an authority
    std::optional<uint16_t> port;     // none also when it is the scheme's default
    std::vector<std::string> path;    // segments, unless the path is opaque
    std::optional<std::string> opaque_path;  // "mailto:a@b" and the like
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool is_special() const;
    std::string path_string() const;  // the serialised path ("pathname")
    std::string href() const;         // the whole serialisation
};

bool is_special_scheme(std::string_view scheme);
std::optional<uint16_t> default_port(std::string_view scheme);

// Parses `input` (UTF-8) against `base`, or as an absolute URL without one. A failure is a short
// English text; a text without a scheme and no base gives "relative URL without a base".
shell::Result<Url> parse(std::string_view input, const Url* base = nullptr);

}  // namespace vell::url
