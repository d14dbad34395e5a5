/*
 * Turns the menu that app_menu builds into short strings and compares the whole tree with a
 * written-out copy, so a moved, renamed or missing item shows up as a readable difference. Two
 * further tests look at single properties: the character that ends a label, and accelerators that
 * would take a key from the page. No application is started, as the menu is plain data here.
 */
#include <gtest/gtest.h>

#include "lib/app_menu.h"

namespace vell {
namespace {

using shell::MenuItem;
using shell::PredefinedItem;
using Kind = MenuItem::Kind;

// One line per item: "id|text|accelerator" for custom items, "<kind:text>" for predefined ones.
std::string describe(const MenuItem& item) {
    // The lookup below uses at, which throws for a kind that is not listed, so a predefined item
    // new to the menu needs an entry here too.
    static const std::map<PredefinedItem, std::string> names = {
        {PredefinedItem::Separator, "---"}, {PredefinedItem::Undo, "Undo"}, {PredefinedItem::Redo, "Redo"},
        {PredefinedItem::Cut, "Cut"}, {PredefinedItem::Copy, "Copy"}, {PredefinedItem::Paste, "Paste"},
        {PredefinedItem::SelectAll, "SelectAll"}, {PredefinedItem::Minimize, "Minimize"},
        {PredefinedItem::Maximize, "Maximize"}, {PredefinedItem::CloseWindow, "CloseWindow"},
        {PredefinedItem::Quit, "Quit"}, {PredefinedItem::About, "About"}, {PredefinedItem::Hide, "Hide"},
        {PredefinedItem::HideOthers, "HideOthers"}, {PredefinedItem::ShowAll, "ShowAll"}};
    // The last bar stays when there is no accelerator, so the item sign-out reads "sign-out|Sign
    // out|" and a lost shortcut cannot pass unnoticed.
    if (item.kind == Kind::Custom) return item.id + "|" + item.text + "|" + item.accelerator.value_or("");
    // The text is added only where the menu sets one: About gives "<About:About Vell>", while Quit
    // gives "<Quit>".
    if (item.kind == Kind::Predefined) return "<" + names.at(item.predefined) + (item.text.empty() ? "" : ":" + item.text) + ">";
    return "submenu " + item.text;
}

TEST(AppMenu, FourSubmenusWithTheirItemsInOrder) {
    const shell::Menu menu = app_menu();
    std::vector<std::pair<std::string, std::vector<std::string>>> shown;
    for (const MenuItem& submenu : menu.items) {
        // Stops at a top-level entry of another kind, whose list of children would mean nothing.
        ASSERT_EQ(submenu.kind, Kind::Submenu);
        EXPECT_TRUE(submenu.enabled);
        std::vector<std::string> items;
        for (const MenuItem& item : submenu.items) {
            EXPECT_TRUE(item.enabled) << describe(item);
            items.push_back(describe(item));
        }
        shown.emplace_back(submenu.text, items);
    }
    // Taking the type from shown lets the two be compared directly. Order counts on both levels,
    // separators included.
    const decltype(shown) expected = {
        {"Vell",
         {"<About:About Vell>", "<--->", "settings|Settings\u2026|CmdOrCtrl+,", "<--->", "sign-out|Sign out|", "<--->",
          "<Hide>", "<HideOthers>", "<ShowAll>", "<--->", "<Quit>"}},
        {"Thread", {"new-thread|New thread\u2026|CmdOrCtrl+Shift+N", "<--->", "record|Record a voice message|CmdOrCtrl+Shift+R"}},
        {"Edit", {"<Undo>", "<Redo>", "<--->", "<Cut>", "<Copy>", "<Paste>", "<SelectAll>"}},
        {"Window", {"new-window|New Window|CmdOrCtrl+N", "<--->", "<Minimize>", "<Maximize>", "<--->", "<CloseWindow>"}},
    };
    EXPECT_EQ(shown, expected);
}

TEST(AppMenu, TheEllipsisIsOneCharacter) {
    const MenuItem& settings = app_menu().items[0].items[2];
    // These three bytes are the UTF-8 form of U+2026; three full stops would not match.
    EXPECT_EQ(settings.text, "Settings\xE2\x80\xA6");
}

TEST(AppMenu, NoAcceleratorTakesAKeyThePageHandles) {
    // The comparison is of plain strings, so both spellings of the Escape key are listed. A key
    // written with its modifiers in another order would not be matched.
    std::vector<std::string> page_keys = {"CmdOrCtrl+Shift+F", "Escape", "Esc"};
    // Adds CmdOrCtrl+1 up to CmdOrCtrl+9; zero is left out.
    for (int digit = 1; digit <= 9; ++digit) page_keys.push_back("CmdOrCtrl+" + std::to_string(digit));
    for (const MenuItem& submenu : app_menu().items)
        for (const MenuItem& item : submenu.items)
            if (item.accelerator)
                for (const std::string& key : page_keys) EXPECT_NE(*item.accelerator, key) << item.id;
}

}  // namespace
}  // namespace vell
