#include "windows/window_commands.h"

#include <mutex>

#include "windows/app_windows.h"
#include "windows/windows_state.h"

namespace vell {

shell::Unit window_open(shell::AppHandle& app, std::optional<std::string> thread) {
    // Windows are built on the event loop; the page gets its answer before the window exists.
    app.run_on_main_thread([&app, thread = std::move(thread)]() mutable { open_window_task(app, std::move(thread)); });
    return {};
}

void window_thread(shell::AppHandle& app, shell::Window caller, std::optional<std::string> thread) {
    {
        auto& state = app.state<WindowsState>();
        std::lock_guard lock(state.mutex);
        for (Saved& entry : state.layout.open) {
            if (entry.label != caller.label()) continue;
            entry.thread = std::move(thread);
            break;
        }
    }
    save_window_state(app);
}

bool window_is_lead(shell::Window caller, WindowsState& state) {
    std::lock_guard lock(state.mutex);
    // With no window entered yet, every page acts as the lead so that the device still registers.
    return state.layout.open.empty() || state.layout.open.front().label == caller.label();
}

bool app_focused(shell::AppHandle& app) { return focused_window(app).has_value(); }

}  // namespace vell
