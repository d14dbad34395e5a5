#pragma once
// Deep links reaching the program: the launch link and links delivered while it runs. The shell
// only decides whether a link is its own, keeps it pending in `LinkState` and brings a window
// forward; the page takes the link with `link_take` and decides what it means.
#include <string>
#include <vector>

#include "base/url/url.h"
#include "shell/app.h"
#include "shell/json.h"

namespace vell {

// Called once by the set-up hook, on the event loop: accepts the launch link, if any, and
// listens for later ones for the rest of the program's life.
void setup_deep_links(shell::AppHandle& app);

// A delivery of links: a JSON array of URL texts. One unreadable element drops the delivery.
void on_open_url(shell::AppHandle& app, const shell::Json& payload);

std::string url_to_string(const url::Url& url);

// Keeps the first link of an accepted form as the pending one and posts its presentation.
void accept_links(shell::AppHandle& app, const std::vector<std::string>& links);

// On the event loop: brings the focused app window, else the lead window, forward and tells it
// "app-link"; with neither, opens a window whose page takes the link when it shows a space.
void present_link_window(shell::AppHandle& app);

}  // namespace vell
