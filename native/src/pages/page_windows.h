#pragma once
// Page windows: an https page of another site in a window of its own, one window per site.
// The page is loaded from the site itself and gets neither the script interface nor any
// command of the program.
#include <string>
#include <string_view>

#include "base/url/url.h"
#include "shell/app.h"
#include "shell/json.h"

namespace vell {

// The command: answers null once the opening is posted, or why the address is refused.
shell::Result<shell::Json> page_open(shell::AppHandle& app, const std::string& url);

void open_page_window_task(shell::AppHandle& app, const url::Url& url);
// Reuses the site's window (navigated and brought forward) or builds it.
shell::Result<shell::Window> open_page_window(shell::AppHandle& app, const url::Url& url);
void on_page_title_changed(const shell::Window& window, const std::string& title);

char page_label_char(char c);
// "page-" and the site key: the host lower-cased, one leading "www." dropped, every character
// but letters, digits and "-" turned into "_".
std::string page_label(std::string_view host);
// The host without any of its leading "www.".
std::string page_title(std::string_view host);

}  // namespace vell
