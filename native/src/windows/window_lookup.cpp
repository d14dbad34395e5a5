/*
 * Finds live app windows: the focused one by asking each window, the lead one through the layout's
 * first entry.
 */
#include <mutex>

#include "windows/app_windows.h"
#include "windows/windows_state.h"

namespace vell {

bool is_page_window_label(const std::string& label) { return label.starts_with("page-"); }

// Takes no lock, since open_window reaches it through new_entry with the state's mutex already
// held.
std::optional<shell::Window> focused_window(shell::AppHandle& app) {
    for (shell::Window& window : app.windows()) {
        if (is_page_window_label(window.label())) continue;
        auto focused = window.is_focused();
        if (focused && *focused) return window;
    }
    return std::nullopt;
}

// Locks the mutex itself, so callers must not hold it.
std::optional<shell::Window> lead_window(shell::AppHandle& app) {
    std::string lead_label;
    {
        auto& state = app.state<WindowsState>();
        std::lock_guard lock(state.mutex);
        if (state.layout.open.empty()) return std::nullopt;
        lead_label = state.layout.open.front().label;
    }
    return app.get_window(lead_label);
}

}  // namespace vell
