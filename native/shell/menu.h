#pragma once
#include <optional>
#include <string>
#include <vector>

namespace shell {

// Items the platform implements itself (text editing, quitting, window handling).
enum class PredefinedItem { Separator, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Maximize, Fullscreen, CloseWindow, Quit, About, Hide, HideOthers, ShowAll, Services };

struct MenuItem {
    enum class Kind { Custom, Predefined, Submenu };
    Kind kind = Kind::Custom;
    std::string id;    // custom items: the id the menu handler receives
    std::string text;  // custom items and submenus
    std::optional<std::string> accelerator;  // "CmdOrCtrl+Shift+N" form
    PredefinedItem predefined = PredefinedItem::Separator;
    bool enabled = true;
    std::vector<MenuItem> items;  // submenus

    static MenuItem custom(std::string id, std::string text, std::optional<std::string> accelerator = {});
    static MenuItem builtin(PredefinedItem item, std::string text = {});
    static MenuItem separator();
    static MenuItem submenu(std::string text, std::vector<MenuItem> items);
};

struct Menu {
    std::vector<MenuItem> items;  // top level: submenus
};

}  // namespace shell
