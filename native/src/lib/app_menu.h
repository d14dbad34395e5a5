#pragma once
// The application menu: four submenus of custom items, which reach on_menu_event by id, and
// predefined items, which the platform carries out by itself.
#include "shell/menu.h"

namespace vell {

shell::Menu app_menu();

}  // namespace vell
