#pragma once
// The web page's runner commands: pair, status, start, stop and registering for a space.
// All are answered in place on the event loop; start and serve hold it until the runner's
// registration ends, stop until the ended child is gone.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runner/runner_state.h"
#include "runner/runner_status.h"
#include "shell/app.h"
#include "shell/result.h"

namespace vell {

// Where the runner's programs are looked for.
struct RunnerPlaces {
    std::filesystem::path script;
    std::vector<std::filesystem::path> node_dirs;
};

// The script of runner_script_path and the folders of node_search_dirs.
RunnerPlaces runner_places(shell::AppHandle& app);

// Stores the runner's own back-end session as received, and this device's name.
shell::Unit runner_pair(std::string url, std::string anon_key, std::string refresh_token, std::string user_id);

RunnerStatus runner_status(RunnerState& state);
shell::Result<RunnerStatus> runner_start(shell::AppHandle& app, RunnerState& state, std::optional<std::string> space);
RunnerStatus runner_stop(RunnerState& state);
shell::Unit runner_serve(shell::AppHandle& app, std::string space);

// The bodies of runner_start and runner_serve over given places.
shell::Result<RunnerStatus> start_runner(RunnerState& state, const RunnerPlaces& places,
                                         const std::optional<std::string>& space);
shell::Unit serve_runner(const RunnerPlaces& places, const std::string& space);

}  // namespace vell
