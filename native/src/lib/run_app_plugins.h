#pragma once
// The framework plug-ins the program registers, by their real names. Until a plug-in's body is
// built, its stand-in answers every call with the framework's not-found text, as for a command
// that does not exist.
#include <memory>
#include <string>

#include "shell/app.h"

namespace vell {

std::unique_ptr<shell::Plugin> placeholder_plugin(std::string name);

}  // namespace vell
