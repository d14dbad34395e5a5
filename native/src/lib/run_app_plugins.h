#pragma once
// A plug-in that takes part by its name only: the page may call none of its commands, so each
// call is answered with the framework's not-found text. The deep-link plug-in is one: its links
// reach the program through the framework's launch links and open-URL events, and its commands
// are in no grant.
#include <memory>
#include <string>

#include "shell/app.h"

namespace vell {

std::unique_ptr<shell::Plugin> commandless_plugin(std::string name);

}  // namespace vell
