#include <algorithm>

#include "windows/app_windows.h"

namespace vell {
namespace {

// Every app window is built from the first configured window, which is never opened itself.
shell::WindowConfig window_template(shell::AppHandle& app) {
    const auto& windows = app.config().windows;
    return windows.empty() ? shell::WindowConfig{} : windows.front();
}

}  // namespace

std::string window_url(const std::optional<std::string>& thread) {
    // The page reads its thread back from this query; the id goes in as the page reported it.
    return thread ? "index.html?thread=" + *thread : "index.html";
}

shell::Result<shell::Window> build_window(shell::AppHandle& app, const Saved& entry) {
    shell::WindowConfig config = window_template(app);
    config.label = entry.label;
    config.url = window_url(entry.thread);
    config.create = true;
    if (entry.width && entry.height) {
        const shell::LogicalSize minimum = config.min_inner_size.value_or(shell::LogicalSize{0, 0});
        config.inner_size = fitted_size({*entry.width, *entry.height}, minimum, app.monitors());
    }
    // A saved position on a monitor that is gone would put the window out of sight.
    if (entry.x && entry.y && position_on_a_monitor(*entry.x, *entry.y, app.monitors())) {
        config.position = shell::LogicalPosition{*entry.x, *entry.y};
        config.center = false;
    } else {
        config.position.reset();
        config.center = true;
    }
    return app.build_window(config);
}

}  // namespace vell
