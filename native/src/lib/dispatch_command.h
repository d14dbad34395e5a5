#pragma once
// The one entry for every command the page calls (registered as the application's command
// handler). Answers whether the name is handled; a name it does not handle is answered by the
// framework with "Command {name} not found".
#include <span>

#include "shell/app.h"
#include "shell/invoke.h"

namespace vell {

bool dispatch_command(shell::AppHandle& app, shell::Invoke& call);

struct Command;
// The same over any table of commands (the program's is `command_table()`).
bool dispatch_from(std::span<const Command> table, shell::AppHandle& app, shell::Invoke& call);

}  // namespace vell
