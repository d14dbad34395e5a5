#include <cmath>

#include "gtk_parts.h"

namespace shell::gtk {

namespace {
// GDK gives geometry in logical pixels; the framework speaks physical ones.
Monitor describe(GdkMonitor* monitor) {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    int scale = gdk_monitor_get_scale_factor(monitor);
    Monitor described;
    if (const char* model = gdk_monitor_get_model(monitor)) described.name = model;
    described.position = {area.x * scale, area.y * scale};
    described.size = {static_cast<uint32_t>(area.width * scale), static_cast<uint32_t>(area.height * scale)};
    described.scale_factor = scale;
    return described;
}
}  // namespace

std::vector<Monitor> list_monitors() {
    std::vector<Monitor> monitors;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return monitors;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
        monitors.push_back(describe(gdk_display_get_monitor(display, i)));
    return monitors;
}

// Without a primary monitor (X servers without a window manager have none), the first one.
std::optional<Monitor> primary_monitor_of_display() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::nullopt;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    if (!primary && gdk_display_get_n_monitors(display) > 0) primary = gdk_display_get_monitor(display, 0);
    if (!primary) return std::nullopt;
    return describe(primary);
}

}  // namespace shell::gtk
