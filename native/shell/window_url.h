#pragma once
// Window addresses: app-relative paths live on the app origin, absolute addresses stay as given.
#include <string>
#include <string_view>

namespace shell {

// "index.html?thread=…" -> "vell-app://localhost/index.html?thread=…"; "https://…" unchanged.
std::string resolve_window_url(std::string_view url);
// "scheme://host[:port]" of an absolute address; "null" for addresses without an authority.
std::string origin_of(std::string_view url);
bool is_app_url(std::string_view url);

}  // namespace shell
