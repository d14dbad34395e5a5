/*
 * Builds the whole menu as one nested value, with no state kept between calls. Custom entries
 * carry an id, a label and, for some, an accelerator; built-in entries carry a PredefinedItem kind
 * and normally no text of their own. Separators only divide the groups within a submenu.
 */
#include "lib/app_menu.h"

namespace vell {
namespace {

using shell::MenuItem;
using shell::PredefinedItem;

// Shorthand for built-in items that pass no label. About calls MenuItem::builtin directly because
// it supplies its own text.
MenuItem predefined(PredefinedItem kind) { return MenuItem::builtin(kind); }

}  // namespace

// The page handles Ctrl+Shift+F, Ctrl+1 to Ctrl+9 and Escape itself; no accelerator here takes
// them from it.
shell::Menu app_menu() {
    // The ids "settings", "sign-out", "new-thread", "record" and "new-window" are what the menu
    // handler receives, so changing one here means changing its handling too, while labels can
    // change freely. CmdOrCtrl stands for Command on macOS and Ctrl elsewhere. New Window and New
    // thread differ only by Shift, so a further shortcut on N must avoid both. Sign out has no
    // accelerator and can't be triggered by a keystroke from this table.
    return shell::Menu{{
        MenuItem::submenu("Vell", {MenuItem::builtin(PredefinedItem::About, "About Vell"),
                                   MenuItem::separator(),
                                   MenuItem::custom("settings", "Settings\u2026", "CmdOrCtrl+,"),
                                   MenuItem::separator(),
                                   MenuItem::custom("sign-out", "Sign out"),
                                   MenuItem::separator(),
                                   predefined(PredefinedItem::Hide),
                                   predefined(PredefinedItem::HideOthers),
                                   predefined(PredefinedItem::ShowAll),
                                   MenuItem::separator(),
                                   predefined(PredefinedItem::Quit)}),
        MenuItem::submenu("Thread", {MenuItem::custom("new-thread", "New thread\u2026", "CmdOrCtrl+Shift+N"),
                                     MenuItem::separator(),
                                     MenuItem::custom("record", "Record a voice message", "CmdOrCtrl+Shift+R")}),
        MenuItem::submenu("Edit", {predefined(PredefinedItem::Undo), predefined(PredefinedItem::Redo),
                                   MenuItem::separator(), predefined(PredefinedItem::Cut),
                                   predefined(PredefinedItem::Copy), predefined(PredefinedItem::Paste),
                                   predefined(PredefinedItem::SelectAll)}),
        MenuItem::submenu("Window", {MenuItem::custom("new-window", "New Window", "CmdOrCtrl+N"),
                                     MenuItem::separator(),
                                     predefined(PredefinedItem::Minimize),
                                     predefined(PredefinedItem::Maximize),
                                     MenuItem::separator(),
                                     predefined(PredefinedItem::CloseWindow)}),
    }};
}

}  // namespace vell
