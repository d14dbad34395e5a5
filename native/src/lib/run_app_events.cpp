#include "lib/run_app.h"

#include "runner/runner_log.h"
#include "runner/runner_state.h"
#include "windows/app_windows.h"

namespace vell {

void on_run_event(shell::AppHandle& app, const shell::RunEvent& event) {
    if (event.kind == shell::RunEventKind::PageProcessLost)
        return append_log_line("the page process ended unexpectedly; " + std::to_string(event.windows) +
                               (event.windows == 1 ? " window" : " windows") + " reloaded");
    if (event.kind != shell::RunEventKind::Exit) return;
    save_window_state(app);
    // Then the runner child this program started is ended without waiting for it; a runner it
    // only found among the running processes keeps running. The layout lock is free by now:
    // no two managed states are ever held at once.
    end_runner_child(app.state<RunnerState>());
}

void on_window_event(shell::Window& window, const shell::WindowEvent& event) {
    switch (event.kind) {
    case shell::WindowEventKind::CloseRequested:
        forget_window(window.app(), window.label());
        break;
    case shell::WindowEventKind::Focused:
        if (!event.focused) save_window_state(window.app());
        break;
    default:
        break;  // resizes, moves, drops and the rest leave the layout to the next save
    }
}

}  // namespace vell
