#pragma once
// The framework's window and webview queries the page may make ("plugin:window|…",
// "plugin:webview|…"), answered in physical pixels.
#include <map>
#include <string>

#include "core_commands.h"

namespace shell {

void add_window_getters(std::map<std::string, CoreCommand, std::less<>>& table);

}  // namespace shell
