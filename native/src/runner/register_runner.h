#pragma once
// Registering this device's runner with the back end, for a space or in general: the runner
// script does the work and this program waits for its answer.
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

// `node script register <device name> [--space <space>]`, waited for without a time limit.
// Failure: the system error text when it cannot start, else its trimmed standard error
// (possibly empty) when it exits with another code than 0.
shell::Unit register_runner(const RunnerLaunch& launch, const std::string& device_name,
                            const std::optional<std::string>& space);

}  // namespace vell
