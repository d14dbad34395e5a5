/*
 * Builds menu items by kind: each factory fills a default MenuItem with its arguments, moved in,
 * and leaves the remaining fields at their defaults.
 */
#include "menu.h"

namespace shell {

MenuItem MenuItem::custom(std::string id, std::string text, std::optional<std::string> accelerator) {
    MenuItem item;
    item.kind = Kind::Custom;
    item.id = std::move(id);
    item.text = std::move(text);
    item.accelerator = std::move(accelerator);
    return item;
}

MenuItem MenuItem::builtin(PredefinedItem predefined, std::string text) {
    MenuItem item;
    item.kind = Kind::Predefined;
    item.predefined = predefined;
    item.text = std::move(text);
    return item;
}

// A separator is a predefined item with empty text, so code that switches on kind meets it under
// Predefined.
MenuItem MenuItem::separator() { return builtin(PredefinedItem::Separator); }

MenuItem MenuItem::submenu(std::string text, std::vector<MenuItem> items) {
    MenuItem item;
    item.kind = Kind::Submenu;
    item.text = std::move(text);
    item.items = std::move(items);
    return item;
}

}  // namespace shell
