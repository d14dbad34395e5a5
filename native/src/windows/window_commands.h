#pragma once
// The window commands of the page, as the dispatcher calls them after reading their arguments.
#include <optional>
#include <string>

#include "shell/app.h"
#include "windows/windows_state.h"

namespace vell {

// Posts the opening to the event loop and answers at once.
shell::Unit window_open(shell::AppHandle& app, std::optional<std::string> thread);
// Records the thread the calling window shows, then saves the whole state. Cannot fail.
void window_thread(shell::AppHandle& app, shell::Window caller, std::optional<std::string> thread);
bool window_is_lead(shell::Window caller, WindowsState& state);
bool app_focused(shell::AppHandle& app);

}  // namespace vell
