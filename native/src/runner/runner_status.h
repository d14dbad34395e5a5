#pragma once
// RunnerStatus: what the Devices settings show of this device's runner.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/runner_state.h"
#include "shell/json.h"

namespace vell {

struct RunnerStatus {
    bool paired = false;
    bool running = false;
    std::optional<uint32_t> pid;
    bool managed = false;  // pid is the held child's
    std::string name;
    std::optional<std::string> runner_id;
    std::vector<std::string> keys;  // names only: key values are never shown
    std::string log_tail;
};

// Its members in their fixed answer order.
shell::OrderedJson runner_status_json(const RunnerStatus& status);

// For answers through shell::Json, which orders members by name.
void to_json(shell::Json& json, const RunnerStatus& status);
void to_json(shell::OrderedJson& json, const RunnerStatus& status);  // the fixed member order

// Holds the RunnerState lock for the whole collection: the held child (forgotten when it has
// ended) or else the process search, both file reads and the key names.
RunnerStatus collect_runner_status(RunnerState& state);

// Whether runner.json's raw text names "refresh_token" in quotation marks, anywhere.
bool paired_text(std::string_view settings_text);

// The last 12 lines of the log, in file order, joined with line feeds (a carriage return before
// a line feed belongs to the line ending).
std::string log_tail_of(std::string_view log_text);

}  // namespace vell
