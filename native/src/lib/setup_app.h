#pragma once
// The set-up hook, run once on the event loop when it is ready.
#include "shell/app.h"

namespace vell {

// Checks the stored provider keys on a worker thread, restores the app windows, takes up deep
// links, and installs the application menu with its handler. A window layout that cannot show
// a single window, or a menu that cannot be installed, fails the start.
shell::Unit setup_app(shell::AppHandle& app);

}  // namespace vell
