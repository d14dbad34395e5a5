#include "links/deep_links.h"

#include <cstdio>

#include <optional>

#include "links/link_state.h"
#include "links/share_links.h"
#include "windows/app_windows.h"

namespace vell {

namespace {

// A text that is no URL makes the whole delivery unreadable. The links are kept as delivered,
// not in their serialised form: a link written "VELL://..." must reach the page with the
// capitals it came with.
std::optional<std::vector<std::string>> read_links(const std::vector<std::string>& texts) {
    for (const auto& text : texts)
        if (!url::parse(text)) return std::nullopt;
    return texts;
}

}  // namespace

std::string url_to_string(const url::Url& url) { return url.href(); }

void setup_deep_links(shell::AppHandle& app) {
    const auto launch_links = read_links(app.launch_urls());
    if (launch_links && !launch_links->empty()) accept_links(app, *launch_links);
    app.on_open_url([](shell::AppHandle& app, const std::string& url) {
        on_open_url(app, shell::Json::array({url}));
    });
}

void on_open_url(shell::AppHandle& app, const shell::Json& payload) {
    if (!payload.is_array()) return;
    std::vector<std::string> texts;
    for (const auto& element : payload) {
        if (!element.is_string()) return;
        texts.push_back(element.get<std::string>());
    }
    if (const auto links = read_links(texts)) accept_links(app, *links);
}

void accept_links(shell::AppHandle& app, const std::vector<std::string>& links) {
    auto link = pick_share_link(links);
    if (!link) return;
    {
        auto& state = app.state<LinkState>();
        std::lock_guard lock(state.mutex);
        state.pending = std::move(link);  // a link still pending gives way to the newer one
    }
    app.run_on_main_thread([&app] { present_link_window(app); });
}

void present_link_window(shell::AppHandle& app) {
    auto target = focused_window(app);
    if (!target) target = lead_window(app);
    if (!target) {
        if (auto opened = open_window(app, std::nullopt); !opened)
            std::fprintf(stderr, "a link found no window, and none could be opened: %s\n", opened.error().c_str());
        return;
    }
    // Each request may fail on its own (the window may be closing); the event still goes out.
    (void)target->unminimize();
    (void)target->show();
    (void)target->set_focus();
    target->emit("app-link", nullptr);
}

}  // namespace vell
