#pragma once
// How a written file reaches the desktop's application for its type (the platform backend's
// opener in the program, a recorder in tests).
#include <functional>
#include <string>

#include "shell/result.h"

namespace vell::studio {

using SystemOpener = std::function<shell::Unit(const std::string& path)>;

}  // namespace vell::studio
