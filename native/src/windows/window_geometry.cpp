#include "windows/app_windows.h"

#include <algorithm>

namespace vell {
namespace {

// The probe sits a little inside the frame's corner, where the title bar is, so that a window
// whose frame starts just off a monitor still counts as on it.
constexpr double probe_dx = 40;
constexpr double probe_dy = 10;

bool holds(const shell::Monitor& monitor, double x, double y) {
    const double scale = monitor.scale_factor;
    const double left = monitor.position.x / scale;
    const double top = monitor.position.y / scale;
    const double right = left + monitor.size.width / scale;
    const double bottom = top + monitor.size.height / scale;
    return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace

bool position_on_a_monitor(double x, double y, const std::vector<shell::Monitor>& monitors) {
    if (monitors.empty()) return true;
    for (const shell::Monitor& monitor : monitors) {
        if (holds(monitor, x + probe_dx, y + probe_dy)) return true;
    }
    return false;
}

shell::LogicalSize fitted_size(shell::LogicalSize saved, shell::LogicalSize minimum, const std::vector<shell::Monitor>& monitors) {
    double widest = monitors.empty() ? max_window_side : 0;
    double tallest = monitors.empty() ? max_window_side : 0;
    for (const shell::Monitor& monitor : monitors) {
        widest = std::max(widest, monitor.size.width / monitor.scale_factor);
        tallest = std::max(tallest, monitor.size.height / monitor.scale_factor);
    }
    // The minimum wins over a monitor smaller than it, as the window could not be smaller.
    return {std::max(std::min(saved.width, widest), minimum.width), std::max(std::min(saved.height, tallest), minimum.height)};
}

void capture_geometry(shell::AppHandle& app, Saved& entry) {
    auto window = app.get_window(entry.label);
    if (!window) return;
    // A minimised window's frame says nothing about where the user keeps it.
    auto minimized = window->is_minimized();
    if (minimized && *minimized) return;
    auto scale = window->scale_factor();
    auto position = window->outer_position();
    auto size = window->inner_size();
    if (!scale || !position || !size) return;
    entry.x = position->x / *scale;
    entry.y = position->y / *scale;
    entry.width = size->width / *scale;
    entry.height = size->height / *scale;
}

}  // namespace vell
