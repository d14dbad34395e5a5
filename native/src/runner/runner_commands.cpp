#include "runner/runner_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "runner/child_process.h"
#include "runner/machine_name.h"
#include "runner/node_search.h"
#include "runner/register_runner.h"
#include "runner/runner_log.h"
#include "runner/runner_script.h"
#include "runner/runner_settings.h"
#include "runner/stray_runner.h"
#include "base/system/os_error.h"

namespace vell {
namespace {

const std::string node_missing =
    "Node.js 24 is needed to run agents on this Mac: install it from nodejs.org, then start again";

bool path_exists(const std::filesystem::path& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The script and node checks shared by start and serve, in their order.
shell::Result<RunnerLaunch> runner_launch(const RunnerPlaces& places) {
    if (!path_exists(places.script)) return shell::fail("runner script not found at " + places.script.string());
    std::optional<std::filesystem::path> node = find_node(places.node_dirs);
    if (!node) return shell::fail(node_missing);
    return RunnerLaunch{*node, path_value_of(places.node_dirs), places.script};
}

// The runner log's two append handles, one per output stream of the runner.
class LogHandles {
public:
    static shell::Result<LogHandles> open() {
        std::filesystem::path path = runner_log_path();
        // The log folder is the macOS one, missing on this platform: without it the runner
        // could never start.
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        LogHandles handles;
        handles.output = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (handles.output < 0) return shell::fail(os_error_text(errno));
        handles.error = ::fcntl(handles.output, F_DUPFD_CLOEXEC, 0);
        if (handles.error < 0) return shell::fail(os_error_text(errno));
        return handles;
    }
    LogHandles(LogHandles&& other) noexcept
        : output(std::exchange(other.output, -1)), error(std::exchange(other.error, -1)) {}
    ~LogHandles() {
        if (output >= 0) ::close(output);
        if (error >= 0) ::close(error);
    }
    int output = -1;
    int error = -1;

private:
    LogHandles() = default;
};

}  // namespace

RunnerPlaces runner_places(shell::AppHandle& app) { return {runner_script_path(app), node_search_dirs()}; }

shell::Unit runner_pair(std::string url, std::string anon_key, std::string refresh_token, std::string user_id) {
    std::string name = machine_name();  // a tool run: not while the lock is held
    return change_runner_settings([&](shell::Json& settings) {
        settings["url"] = std::move(url);
        settings["anon_key"] = std::move(anon_key);
        settings["refresh_token"] = std::move(refresh_token);
        settings["user_id"] = std::move(user_id);
        settings["runner_name"] = std::move(name);
    });
}

RunnerStatus runner_status(RunnerState& state) { return collect_runner_status(state); }

shell::Result<RunnerStatus> start_runner(RunnerState& state, const RunnerPlaces& places,
                                         const std::optional<std::string>& space) {
    // The only guard against a second runner: a held child that was replaced keeps running.
    if (find_stray_runner()) return shell::fail("a runner is already running on this machine");
    TRY(RunnerLaunch launch, runner_launch(places));
    std::string device_name = machine_name();
    keep_log_bounded();
    TRY(LogHandles log, LogHandles::open());
    TRY_VOID(register_runner(launch, device_name, space));
    CommandLine run{launch.node.string(), {launch.script.string(), "run"}, launch.path_value};
    TRY(ChildProcess child, start_child(run, log.output, log.error));
    {
        std::lock_guard lock(state.mutex);
        state.child = child;  // an earlier child is released, not stopped
    }
    return collect_runner_status(state);
}

shell::Result<RunnerStatus> runner_start(shell::AppHandle& app, RunnerState& state, std::optional<std::string> space) {
    return start_runner(state, runner_places(app), space);
}

RunnerStatus runner_stop(RunnerState& state) {
    {
        std::lock_guard lock(state.mutex);
        std::optional<ChildProcess> child = std::exchange(state.child, std::nullopt);
        if (child) {
            child->kill_and_wait();
        } else if (std::optional<uint32_t> stray = find_stray_runner()) {
            // Not this program's child: it can only be asked to end, and is not waited for.
            (void)run_inheriting({"kill", {std::to_string(*stray)}, std::nullopt});
        }
    }
    return collect_runner_status(state);
}

shell::Unit serve_runner(const RunnerPlaces& places, const std::string& space) {
    TRY(RunnerLaunch launch, runner_launch(places));
    return register_runner(launch, machine_name(), space);
}

shell::Unit runner_serve(shell::AppHandle& app, std::string space) { return serve_runner(runner_places(app), space); }

}  // namespace vell
