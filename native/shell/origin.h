#pragma once
// The program's own origin: the custom URI scheme that serves the embedded assets. Only pages
// of this origin get the script interface and may call commands.
#include <string_view>

namespace shell {

inline constexpr std::string_view app_scheme = "vell-app";
inline constexpr std::string_view app_host = "localhost";
inline constexpr std::string_view app_origin = "vell-app://localhost";

}  // namespace shell
