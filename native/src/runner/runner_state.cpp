/*
 * Takes the child out of the shared state under its mutex and kills it.
 */
#include "runner/runner_state.h"

#include <utility>

namespace vell {

void end_runner_child(RunnerState& state) {
    std::lock_guard lock(state.mutex);
    std::optional<ChildProcess> child = std::exchange(state.child, std::nullopt);
    if (child) child->kill();
}

}  // namespace vell
