#pragma once
// Opening a file with the application the desktop uses for its type, naming no application.
#include <functional>
#include <string>

#include "shell/result.h"

namespace vell::studio {

using SystemOpener = std::function<shell::Unit(const std::string& path)>;

// Asks GIO's default handler for the file's type (`gio open`), which returns once the
// application has been started; where GIO's tool is missing, hands the file to `xdg-open`
// without waiting for it, since that may run the application in the foreground.
shell::Unit open_with_default_application(const std::string& path);

}  // namespace vell::studio
