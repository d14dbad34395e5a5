#include "lib/run_app.h"

#include <memory>

#include "lib/context_thread.h"
#include "lib/dispatch_command.h"
#include "lib/run_app_plugins.h"
#include "lib/setup_app.h"
#include "links/link_state.h"
#include "runner/runner_state.h"
#include "tools/embedded_assets.h"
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

shell::Result<int> run_app() { return run_assembled(assemble_app(shell::Builder::default_builder())); }

shell::Result<int> run_assembled(shell::Builder builder) {
    // Alive for the whole process: every window is served from this one table.
    auto hashes = generated::script_hashes();
    static const shell::EmbeddedAssets assets(generated::asset_table(),
                                              std::vector<std::string>(hashes.begin(), hashes.end()));
    TRY(shell::Context context, build_context_on_startup_thread(assets));

    auto app = builder.build(std::move(context));
    if (!app) return shell::fail("error while building the Vell app: " + app.error());
    return app->run(on_run_event);
}

}  // namespace vell
