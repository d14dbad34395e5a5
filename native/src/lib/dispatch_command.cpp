#include "lib/dispatch_command.h"

#include <exception>

#include "lib/command_table.h"

namespace vell {

namespace {

// Exact, case-sensitive match; unwired and never-handled names count as unknown.
const Command* handled_command(std::span<const Command> table, const std::string& name) {
    for (const Command& command : table)
        if (command.name == name) return command.runs != Runs::never && command.body ? &command : nullptr;
    return nullptr;
}

void run(shell::AppHandle& app, const Command& command, const shell::Invoke& call) {
    CommandCall reader(app, call);
    Answer answer = command.body(reader);
    if (answer) call.responder.resolve(std::move(*answer));
    else call.responder.reject(shell::Json(std::move(answer.error())));
}

}  // namespace

bool dispatch_command(shell::AppHandle& app, shell::Invoke& call) { return dispatch_from(command_table(), app, call); }

bool dispatch_from(std::span<const Command> table, shell::AppHandle& app, shell::Invoke& call) {
    const Command* command = handled_command(table, call.command);
    if (!command) return false;
    if (command->runs == Runs::in_place) {
        run(app, *command, call);
        return true;
    }
    // The task owns the call: it reads the arguments itself, so even an argument error is
    // answered from the task, and nothing it waits for holds the event loop.
    auto task = [&app, command, call = std::move(call)] {
        try {
            run(app, *command, call);
        } catch (const std::exception& error) {
            call.responder.reject(shell::Json(std::string(error.what())));
        }
    };
    if (command->runs == Runs::lane) app.spawn_in_lane(command->lane, std::move(task));
    else app.spawn_task(std::move(task));
    return true;
}

}  // namespace vell
