#include <memory>

#include "lib/dispatch_command.h"
#include "lib/run_app.h"
#include "lib/run_app_plugins.h"
#include "lib/setup_app.h"
#include "links/link_state.h"
#include "runner/runner_state.h"
#include "secrets/provider_keys.h"
#include "shell/plugins/plugins.h"
#include "windows/windows_state.h"

namespace vell {

// The order is part of the contract: plug-ins and states are registered exactly once, in this
// sequence, before the handlers.
shell::Builder assemble_app(shell::Builder builder) {
    builder.plugin(shell::make_process_plugin())
        // The link-click rule (Ctrl/Shift or target="_blank" clicks on http, https, mailto and
        // tel links open with the system) is carried out by the desktop backend's navigation
        // policy in every window.
        .plugin(shell::make_opener_plugin())
        .plugin(shell::make_http_plugin())
        .plugin(commandless_plugin("deep-link"));
    builder.manage(std::make_shared<LinkState>());
    builder.plugin(shell::make_notification_plugin())
        // Default settings: the endpoint and public key come from the application configuration.
        .plugin(shell::make_updater_plugin());
    auto runner = std::make_shared<RunnerState>();
    runner->key_names = provider_key_names;  // the status lists the keys this device holds
    builder.manage(runner).manage(std::make_shared<WindowsState>());
    builder.invoke_handler(dispatch_command).on_window_event(on_window_event).setup(setup_app);
    return builder;
}

}  // namespace vell
