/*
 * Shows https pages in windows that are found again by a label made from the host. page_open
 * checks the address and posts the work to the main thread, where an existing window is navigated
 * or a new one built. The label is the sole link between a site and its window, so hosts with
 * equal labels share one.
 */
#include "pages/page_windows.h"

#include <cstdio>

#include "runner/unicode_text.h"

namespace vell {

namespace {

constexpr shell::LogicalSize page_size{560, 780};
constexpr shell::LogicalSize page_min_size{380, 480};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

// Works on bytes, so a character of several UTF-8 bytes becomes as many "_".
char page_label_char(char c) {
    const bool keeps = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    return keeps ? c : '_';
}

std::string page_label(std::string_view host) {
    std::string key;
    for (char c : host) key.push_back(ascii_lower(c));
    if (key.starts_with("www.")) key.erase(0, 4);
    for (char& c : key) c = page_label_char(c);
    return "page-" + key;
}

std::string page_title(std::string_view host) {
    while (host.starts_with("www.")) host.remove_prefix(4);
    return std::string(host);
}

shell::Result<shell::Json> page_open(shell::AppHandle& app, const std::string& url) {
    TRY(auto parsed, url::parse(trim_white_space(url)));
    if (parsed.scheme != "https" || !parsed.host) return shell::fail("only https pages open in a window");
    // The task may run after this function has returned, so it owns the parsed address; app is
    // held by reference and must outlive the task.
    app.run_on_main_thread([&app, parsed = std::move(parsed)] { open_page_window_task(app, parsed); });
    return nullptr;
}

void open_page_window_task(shell::AppHandle& app, const url::Url& url) {
    // The page was answered when the task was posted; a window that cannot open is said in the log.
    if (auto opened = open_page_window(app, url); !opened)
        std::fprintf(stderr, "the page window for %s could not be opened: %s\n", url.href().c_str(), opened.error().c_str());
}

shell::Result<shell::Window> open_page_window(shell::AppHandle& app, const url::Url& url) {
    // value_or answers a temporary, and binding it to this reference keeps it alive until the
    // function ends.
    const std::string& host = url.host.value_or("");
    const std::string label = page_label(host);
    // Failing to navigate or to take the focus is reported to the caller, while failing to
    // unminimize or show is ignored.
    if (auto window = app.get_window(label)) {
        // A navigation that fails leaves the window where it is.
        TRY_VOID(window->navigate(url.href()));
        (void)window->unminimize();
        (void)window->show();
        TRY_VOID(window->set_focus());
        return *window;
    }
    shell::WindowConfig config;
    config.label = label;
    config.url = url.href();
    config.title = page_title(host);
    config.inner_size = page_size;
    config.min_inner_size = page_min_size;
    // The handler runs long after this call, so it keeps its own copy of the label and makes a
    // window handle from it for each title.
    config.on_document_title_changed = [&app, label](const std::string& title) {
        on_page_title_changed(shell::Window(app, label), title);
    };
    return app.build_window(config);
}

void on_page_title_changed(const shell::Window& window, const std::string& title) {
    // A blank document title keeps the host (or the last real title) in the title bar.
    if (trim_white_space(title).empty()) return;
    (void)window.set_title(title);
}

}  // namespace vell
