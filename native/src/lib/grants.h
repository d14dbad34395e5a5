#pragma once
// Which framework and plug-in commands the page of the embedded assets may call, resolved when
// the program is built. Pages of any other origin get none of them, nor the program's own
// commands (the permission layer checks the origin first).
#include "shell/permissions.h"

namespace vell {

shell::Grants app_grants();

}  // namespace vell
