#pragma once
// The framework's own "plugin:window|…" and "plugin:app|…" commands that the page uses.
#include <functional>
#include <string_view>

#include "invoke.h"

namespace shell {

class AppHandle;
using CoreCommand = std::function<void(AppHandle&, Invoke&)>;

// nullptr when the framework has no such command of its own.
const CoreCommand* find_core_command(std::string_view command);

}  // namespace shell
