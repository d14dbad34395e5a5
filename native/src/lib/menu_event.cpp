#include "lib/menu_event.h"

#include <cstdio>

#include "windows/app_windows.h"

namespace vell {

void on_menu_event(shell::AppHandle& app, const std::string& id) {
    std::optional<shell::Window> target = focused_window(app);
    if (!target) {
        target = lead_window(app);
        if (target) (void)target->set_focus();
    }
    if (target && id != "new-window") {
        app.emit_to(target->label(), "menu", shell::Json(id));
        return;
    }
    // With no app window at all the item cannot reach a page; a window opens in its place.
    if (auto opened = open_window(app, std::nullopt); !opened)
        std::fprintf(stderr, "the menu item %s found no window, and none could be opened: %s\n", id.c_str(),
                     opened.error().c_str());
}

}  // namespace vell
