#pragma once
// The managed state that holds the runner child this program started and still holds.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runner/child_process.h"

namespace vell {

struct RunnerState {
    std::mutex mutex;  // taken before the last-warning mutex, never after it
    std::optional<ChildProcess> child;
    // The names of the keys this device holds, for the status. The keys are kept by the module
    // above this one (secrets), which the program's assembly hands in here; none when unset.
    std::function<std::vector<std::string>()> key_names;
};

// At the end of the event loop: the held child is ended forcibly, without waiting for it.
// A runner this program does not hold is left running.
void end_runner_child(RunnerState& state);

}  // namespace vell
