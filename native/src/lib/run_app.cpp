/*
 * Passes the framework's default builder through assembly straight into the run.
 */
#include "lib/run_app.h"

namespace vell {

shell::Result<int> run_app() { return run_assembled(assemble_app(shell::Builder::default_builder())); }

}  // namespace vell
