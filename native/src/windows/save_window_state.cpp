#include <mutex>

#include "windows/app_windows.h"
#include "windows/layout_file.h"
#include "windows/windows_state.h"

namespace vell {

void save_window_state(shell::AppHandle& app) {
    auto& state = app.state<WindowsState>();
    std::lock_guard lock(state.mutex);
    // Windows that are gone keep the geometry stored for them.
    for (Saved& entry : state.layout.open) capture_geometry(app, entry);
    save_layout(app, state.layout);
}

}  // namespace vell
