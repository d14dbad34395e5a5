#pragma once
// Answer bodies as text: decoded by the charset their Content-Type names, UTF-8 when it names
// none or one that is not known; bytes that do not decode become U+FFFD.
#include <string>
#include <string_view>

namespace vell::net {

// The charset parameter of a Content-Type value, lower-cased and unquoted; empty when absent.
std::string charset_of(std::string_view content_type);

std::string decode_body_text(std::string_view bytes, std::string_view content_type);

}  // namespace vell::net
