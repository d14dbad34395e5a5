#include <array>
#include <cstdio>

#include "gtk_parts.h"

namespace shell::gtk {

namespace {
constexpr std::array<std::string_view, 4> system_schemes{"http:", "https:", "mailto:", "tel:"};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool opens_with_system(const std::string& uri) {
    for (std::string_view scheme : system_schemes)
        if (starts_with_ignoring_case(uri, scheme)) return true;
    return false;
}

// The address is handed to the desktop's default handler as one argument, never through a shell.
void open_with_system(const std::string& uri) {
    if (!opens_with_system(uri)) return;
    if (auto opened = open_uri(uri); !opened) std::fprintf(stderr, "%s\n", opened.error().c_str());
}

}  // namespace shell::gtk
