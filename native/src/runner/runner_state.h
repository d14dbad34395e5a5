#pragma once
// The managed state that holds the runner child this program started and still holds.
#include <mutex>
#include <optional>

#include "runner/child_process.h"

namespace vell {

struct RunnerState {
    std::mutex mutex;  // taken before the last-warning mutex, never after it
    std::optional<ChildProcess> child;
};

// At the end of the event loop: the held child is ended forcibly, without waiting for it.
// A runner this program does not hold is left running.
void end_runner_child(RunnerState& state);

}  // namespace vell
