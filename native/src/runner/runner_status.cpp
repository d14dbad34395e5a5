/*
 * Gathers a status snapshot from the held child, the process search, the settings text and the
 * log's end, and turns it into JSON. collect_runner_status takes the state's mutex itself, so a
 * caller must have let go of it first. The process search is used only when no live child is held.
 */
#include "runner/runner_status.h"

#include "runner/home_folder.h"
#include "runner/machine_name.h"
#include "runner/runner_log.h"
#include "runner/runner_settings.h"
#include "runner/settings_text.h"
#include "runner/stray_runner.h"
#include "runner/whole_file.h"

namespace vell {
namespace {

constexpr std::size_t tail_lines = 12;

// One body for both JSON types keeps their members the same; both arms of each choice are made
// JsonType because a value and nullptr have no common type.
template <class JsonType>
JsonType status_members(const RunnerStatus& status) {
    JsonType json = JsonType::object();
    json["paired"] = status.paired;
    json["running"] = status.running;
    json["pid"] = status.pid ? JsonType(*status.pid) : JsonType(nullptr);
    json["managed"] = status.managed;
    json["name"] = status.name;
    json["runner_id"] = status.runner_id ? JsonType(*status.runner_id) : JsonType(nullptr);
    json["keys"] = status.keys;
    json["log_tail"] = status.log_tail;
    return json;
}

}  // namespace

shell::OrderedJson runner_status_json(const RunnerStatus& status) { return status_members<shell::OrderedJson>(status); }

void to_json(shell::Json& json, const RunnerStatus& status) { json = status_members<shell::Json>(status); }

void to_json(shell::OrderedJson& json, const RunnerStatus& status) { json = runner_status_json(status); }

bool paired_text(std::string_view settings_text) { return settings_text.find("\"refresh_token\"") != std::string_view::npos; }

std::string log_tail_of(std::string_view log_text) {
    std::vector<std::string_view> lines;
    // A closing line feed adds no empty last line: "a\r\nb\n" gives "a" and "b".
    for (std::size_t start = 0; start < log_text.size();) {
        std::size_t end = log_text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(log_text.substr(start));
            break;
        }
        std::string_view line = log_text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    // The log text may hold more lines than wanted: with 15 lines, first is 3 and the last 12 are
    // kept.
    std::size_t first = lines.size() > tail_lines ? lines.size() - tail_lines : 0;
    std::string tail;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (i > first) tail += '\n';
        tail += lines[i];
    }
    return tail;
}

RunnerStatus collect_runner_status(RunnerState& state) {
    std::lock_guard lock(state.mutex);
    RunnerStatus status;
    // An ended child is dropped before its id is read, so that a finished process is not reported
    // as running.
    if (state.child && state.child->has_ended()) state.child.reset();
    if (state.child) {
        status.pid = state.child->id();
        status.managed = true;
    } else {
        status.pid = find_stray_runner();
    }
    status.running = status.pid.has_value();

    std::string settings = read_runner_settings_text();
    status.paired = paired_text(settings);
    shell::Json document = parse_settings_text(settings);
    auto name = document.find("runner_name");
    status.name = name != document.end() && name->is_string() ? name->get<std::string>() : machine_name();
    auto runner_id = document.find("runner_id");
    if (runner_id != document.end() && runner_id->is_string()) status.runner_id = runner_id->get<std::string>();

    // Called with the mutex held, so key_names must not take it.
    if (state.key_names) status.keys = state.key_names();
    keep_log_bounded();
    status.log_tail = log_tail_of(read_log_end(tail_lines));
    return status;
}

}  // namespace vell
