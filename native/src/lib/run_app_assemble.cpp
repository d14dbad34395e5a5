#include <memory>

#include "lib/dispatch_command.h"
#include "lib/run_app.h"
#include "lib/run_app_plugins.h"
#include "lib/setup_app.h"
#include "links/link_state.h"
#include "runner/runner_state.h"
#include "windows/windows_state.h"

namespace vell {

// The order is part of the contract: plug-ins and states are registered exactly once, in this
// sequence, before the handlers.
shell::Builder assemble_app(shell::Builder builder) {
    builder.plugin(placeholder_plugin("process"))
        // The real opener comes with its link-click script switched on (Ctrl/Shift or
        // target="_blank" clicks on http, https, mailto and tel links open with the system).
        .plugin(placeholder_plugin("opener"))
        .plugin(placeholder_plugin("http"))
        .plugin(placeholder_plugin("deep-link"));
    builder.manage(std::make_shared<LinkState>());
    builder.plugin(placeholder_plugin("notification"))
        // Default settings: the endpoint and public key come from the application configuration.
        .plugin(placeholder_plugin("updater"));
    builder.manage(std::make_shared<RunnerState>()).manage(std::make_shared<WindowsState>());
    builder.invoke_handler(dispatch_command).on_window_event(on_window_event).setup(setup_app);
    return builder;
}

}  // namespace vell
