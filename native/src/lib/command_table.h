#pragma once
// The program's commands, as the page calls them: the one place that says which names exist,
// whether a command answers in place on the event loop or as a task, and which body runs.
#include <span>
#include <string_view>

#include "lib/command_bind.h"

namespace vell {

enum class Runs {
    in_place,  // read, run and answered on the event-loop thread before the dispatcher returns
    task,      // read, run and answered on a worker of the task run time
    lane,      // read, run and answered on the command's lane: one at a time, in the order called
    never,     // a name the page may send that this program does not handle
};

struct Command {
    std::string_view name;
    Runs runs;
    CommandBody body;  // empty until the module that owns the command wires it
    std::string_view lane = {};  // for Runs::lane
};

// The runner control waits on processes (the registration talks to the back end) and keeps
// its calls in order; Studio's file writes must not queue behind network calls.
inline constexpr std::string_view runner_lane = "runner";
inline constexpr std::string_view files_lane = "files";

// Every name the page uses, in the order of the contract.
std::span<const Command> command_table();

}  // namespace vell
