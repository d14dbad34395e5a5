#pragma once
// Start-up and shutdown: the application assembled on the framework, its event loop on the main
// thread, and the two handlers that keep the window layout and the runner child in order.
#include "shell/app.h"
#include "shell/events.h"
#include "shell/result.h"

namespace vell {

// Returns once the event loop has ended, with the loop's exit code; an error is a fatal
// start-up failure, whose text the caller writes before ending with exit code 101.
shell::Result<int> run_app();

// Acts only on the end of the loop: saves the window layout, then ends the runner child that
// this program started. Never vetoes an exit.
void on_run_event(shell::AppHandle& app, const shell::RunEvent& event);

// For every window, app or page window: a close request forgets the window's layout entry, a
// lost focus saves the layout; the close itself always goes ahead.
void on_window_event(shell::Window& window, const shell::WindowEvent& event);

}  // namespace vell

namespace vell {
// The builder with every plug-in, state and handler registered, in start-up order.
shell::Builder assemble_app(shell::Builder builder);
// Builds the context on the start-up thread, then the application, and runs its loop.
shell::Result<int> run_assembled(shell::Builder builder);
}  // namespace vell
