#include <algorithm>

#include <cstdio>
#include <mutex>

#include "windows/app_windows.h"
#include "windows/layout_file.h"
#include "windows/windows_state.h"

namespace vell {
namespace {

// A new window stands a little right of and below the one it was opened from, so both show.
constexpr double cascade_offset = 24;

const Saved* find_entry(const std::vector<Saved>& open, const std::string& label) {
    auto found = std::find_if(open.begin(), open.end(), [&](const Saved& entry) { return entry.label == label; });
    return found == open.end() ? nullptr : &*found;
}

// The focused app window's entry, else the last open one; none with no open entry.
const Saved* geometry_source(shell::AppHandle& app, const std::vector<Saved>& open) {
    if (open.empty()) return nullptr;
    if (auto focused = focused_window(app)) {
        if (const Saved* entry = find_entry(open, focused->label())) return entry;
    }
    return &open.back();
}

// Called with the lock held.
Saved new_entry(shell::AppHandle& app, const Layout& layout, std::string label, std::optional<std::string> thread) {
    Saved entry{.label = std::move(label), .thread = std::move(thread)};
    if (const Saved* source = geometry_source(app, layout.open)) {
        Saved copy = *source;
        capture_geometry(app, copy);
        if (copy.x) copy.x = *copy.x + cascade_offset;
        if (copy.y) copy.y = *copy.y + cascade_offset;
        entry.x = copy.x, entry.y = copy.y, entry.width = copy.width, entry.height = copy.height;
    } else if (layout.last) {
        // Reopening after every window was closed: exactly where the last one stood.
        entry.x = layout.last->x, entry.y = layout.last->y;
        entry.width = layout.last->width, entry.height = layout.last->height;
    }
    return entry;
}

}  // namespace

std::string choose_label(const std::vector<Saved>& open, const std::function<bool(const std::string&)>& live) {
    for (std::size_t number = open.size() + 1;; ++number) {
        std::string label = "vell-" + std::to_string(number);
        if (!live(label) && !find_entry(open, label)) return label;
    }
}

shell::Result<shell::Window> open_window(shell::AppHandle& app, std::optional<std::string> thread) {
    auto& state = app.state<WindowsState>();
    Saved entry;
    {
        std::lock_guard lock(state.mutex);
        std::string label =
            choose_label(state.layout.open, [&](const std::string& label) { return app.get_window(label).has_value(); });
        entry = new_entry(app, state.layout, std::move(label), std::move(thread));
        state.layout.open.push_back(entry);
        // Saved before the window exists, so a crash while building still remembers it.
        save_layout(app, state.layout);
    }
    auto window = build_window(app, entry);
    if (!window) remove_entry(app, entry.label);
    return window;
}

void open_window_task(shell::AppHandle& app, std::optional<std::string> thread) {
    // The page already had its answer; a window that cannot be built is said in the log.
    if (auto opened = open_window(app, std::move(thread)); !opened)
        std::fprintf(stderr, "a new window could not be opened: %s\n", opened.error().c_str());
}

void remove_entry(shell::AppHandle& app, const std::string& label) {
    auto& state = app.state<WindowsState>();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.layout.open, [&](const Saved& entry) { return entry.label == label; });
}

}  // namespace vell
