#include <memory>

#include "lib/context_thread.h"
#include "lib/run_app.h"
#include "tools/embedded_assets.h"

namespace vell {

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
