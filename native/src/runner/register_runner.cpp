/*
 * Builds the script's register command line, runs it to its end or to the time limit, and turns
 * the outcome into success or an error text.
 */
#include "runner/register_runner.h"

#include "runner/child_process.h"
#include "runner/unicode_text.h"
#include "base/text/utf8.h"

namespace vell {

shell::Unit register_runner(const RunnerLaunch& launch, const std::string& device_name,
                            const std::optional<std::string>& space) {
    CommandLine command{launch.node.string(), {launch.script.string(), "register", device_name}, launch.path_value};
    if (space) command.arguments.insert(command.arguments.end(), {"--space", *space});
    TRY(ProcessOutput output, run_captured(command, registration_time_limit));
    // Asked before the exit code, so that a run killed at the limit reports the limit and not its
    // standard error.
    if (output.timed_out)
        return shell::fail("the runner's registration did not finish within " +
                           std::to_string(registration_time_limit.count()) + " seconds");
    if (output.exit_code == 0) return {};
    return shell::fail(std::string(trim_white_space(decode_utf8_lossy(output.standard_error))));
}

}  // namespace vell
