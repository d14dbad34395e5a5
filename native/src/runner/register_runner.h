#pragma once
// Registering this device's runner with the back end, for a space or in general: the runner
// script does the work and this program waits for its answer.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/result.h"

namespace vell {

struct RunnerLaunch {
    std::filesystem::path node;
    std::string path_value;  // PATH for the runner's processes
    std::filesystem::path script;
};

// A registration talks to the back end; one that has not ended by then is killed.
inline constexpr std::chrono::seconds registration_time_limit{30};

// `node script register <device name> [--space <space>]`, waited for at most
// registration_time_limit. Failure: the system error text when it cannot start; "the runner's
// registration did not finish within 30 seconds" when it was killed for the limit; else its
// trimmed standard error (possibly empty) when it exits with another code than 0.
shell::Unit register_runner(const RunnerLaunch& launch, const std::string& device_name,
                            const std::optional<std::string>& space);

}  // namespace vell
