/*
 * Turns the run's result into an exit code, passing the loop's own through unchanged.
 */
#include "lib/start_program.h"

#include <cstdio>

#include "lib/run_app.h"

namespace vell {

int start_program() {
    auto ended = run_app();
    if (ended) return *ended;
    std::fprintf(stderr, "%s\n", ended.error().c_str());
    return 101;
}

}  // namespace vell
