#pragma once
// What a chosen custom menu item does.
#include <string>

#include "shell/app.h"

namespace vell {

// The focused app window, else the lead window (asked to take focus), hears the item's id as
// the "menu" event; "new-window", or any item while no app window exists, opens a window.
void on_menu_event(shell::AppHandle& app, const std::string& id);

}  // namespace vell
