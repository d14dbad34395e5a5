#include <algorithm>
#include <mutex>

#include "windows/app_windows.h"
#include "windows/layout_file.h"
#include "windows/windows_state.h"

namespace vell {

void forget_window(shell::AppHandle& app, const std::string& label) {
    auto& state = app.state<WindowsState>();
    std::lock_guard lock(state.mutex);
    auto& open = state.layout.open;
    auto found = std::find_if(open.begin(), open.end(), [&](const Saved& entry) { return entry.label == label; });
    if (found == open.end()) return;  // a page window, or a window never entered
    const bool was_lead = found == open.begin();
    Saved closed = *found;
    open.erase(found);
    // The window still exists while its close is being asked for.
    capture_geometry(app, closed);
    // The next window opened after all are closed takes this place, not this thread.
    closed.thread.reset();
    state.layout.last = std::move(closed);
    save_layout(app, state.layout);
    if (was_lead && !open.empty()) app.emit_all("window-lead", shell::Json(open.front().label));
}

}  // namespace vell
