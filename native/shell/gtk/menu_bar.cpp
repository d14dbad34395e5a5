/*
 * Turns a menu description into GTK widgets for one window and routes each activation to its
 * effect. Building recurses through submenus, and every other item except a separator gets a
 * heap-allocated action holding the window record and a copy of the item. On activation,
 * predefined items run a function from a static table against that window, while the rest send
 * their id to the backend's sink. The record's accelerator group must exist before building
 * starts, since submenus and shortcuts attach to it.
 */
#include <map>

#include "gtk_parts.h"

namespace shell::gtk {

namespace {

struct Predefined {
    const char* text;  // "_" marks the mnemonic
    void (*act)(GtkWindowRecord&);
};

void edit(GtkWindowRecord& record, const char* command) { webkit_web_view_execute_editing_command(record.view, command); }

void about(GtkWindowRecord& record) {
    const PackageInfo& package = record.backend->context().config.package;
    gtk_show_about_dialog(GTK_WINDOW(record.window), "program-name", package.product_name.c_str(), "version",
                          package.version.c_str(), "comments", package.description.c_str(), nullptr);
}

void toggle_maximize(GtkWindowRecord& record) {
    if (gtk_window_is_maximized(GTK_WINDOW(record.window))) gtk_window_unmaximize(GTK_WINDOW(record.window));
    else gtk_window_maximize(GTK_WINDOW(record.window));
}

// The state is read from the GdkWindow, which exists only once the widget is realized; before that
// the window counts as not full screen, so the call asks for full screen.
void toggle_fullscreen(GtkWindowRecord& record) {
    GdkWindow* window = gtk_widget_get_window(record.window);
    bool full = window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN);
    if (full) gtk_window_unfullscreen(GTK_WINDOW(record.window));
    else gtk_window_fullscreen(GTK_WINDOW(record.window));
}

// Keeps an entry in the table for items that have no effect here, so looking them up still
// succeeds.
void nothing(GtkWindowRecord&) {}

// The edit items act on the web view's own editing, so text fields keep working; they take
// no accelerators, so Ctrl+C and the like reach the page as ordinary keys.
const std::map<PredefinedItem, Predefined>& predefined_items() {
    // Separator has no entry, and lookups use at(), which throws on a missing key; a new
    // predefined item needs a row here before a menu may use it.
    static const std::map<PredefinedItem, Predefined> items{
        {PredefinedItem::Undo, {"Undo", [](GtkWindowRecord& r) { edit(r, WEBKIT_EDITING_COMMAND_UNDO); }}},
        {PredefinedItem::Redo, {"Redo", [](GtkWindowRecord& r) { edit(r, WEBKIT_EDITING_COMMAND_REDO); }}},
        {PredefinedItem::Cut, {"Cu_t", [](GtkWindowRecord& r) { edit(r, WEBKIT_EDITING_COMMAND_CUT); }}},
        {PredefinedItem::Copy, {"_Copy", [](GtkWindowRecord& r) { edit(r, WEBKIT_EDITING_COMMAND_COPY); }}},
        {PredefinedItem::Paste, {"_Paste", [](GtkWindowRecord& r) { edit(r, WEBKIT_EDITING_COMMAND_PASTE); }}},
        {PredefinedItem::SelectAll, {"Select _All", [](GtkWindowRecord& r) { edit(r, WEBKIT_EDITING_COMMAND_SELECT_ALL); }}},
        {PredefinedItem::Minimize, {"_Minimize", [](GtkWindowRecord& r) { gtk_window_iconify(GTK_WINDOW(r.window)); }}},
        {PredefinedItem::Maximize, {"Ma_ximize", toggle_maximize}},
        {PredefinedItem::Fullscreen, {"Toggle _Full Screen", toggle_fullscreen}},
        {PredefinedItem::CloseWindow, {"Close", [](GtkWindowRecord& r) { gtk_window_close(GTK_WINDOW(r.window)); }}},
        {PredefinedItem::Quit, {"_Exit", [](GtkWindowRecord& r) { r.backend->exit(0); }}},
        {PredefinedItem::About, {"About", about}},
        {PredefinedItem::Hide, {"_Hide", [](GtkWindowRecord& r) { gtk_widget_hide(r.window); }}},
        {PredefinedItem::HideOthers, {"Hide Others", nothing}},
        {PredefinedItem::ShowAll, {"Show All", nothing}},
        {PredefinedItem::Services, {"Services", nothing}},
    };
    return items;
}

// The record is borrowed and must outlive the widget; the item is a copy, so the menu description
// may go away after building.
struct ItemAction {
    GtkWindowRecord* record;
    MenuItem item;
};

void on_activate(GtkMenuItem*, gpointer data) {
    auto* action = static_cast<ItemAction*>(data);
    GtkWindowRecord& record = *action->record;
    if (action->item.kind == MenuItem::Kind::Predefined) return predefined_items().at(action->item.predefined).act(record);
    if (record.backend->sink().menu_event) record.backend->sink().menu_event(action->item.id);
}

void connect_action(GtkWidget* widget, GtkWindowRecord& record, const MenuItem& item) {
    auto* action = new ItemAction{&record, item};
    // The closure owns the action: GLib runs the deleter when the handler is disconnected, which
    // happens at the latest when the widget is destroyed.
    g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate), action,
                          [](gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }, GConnectFlags(0));
}

void add_accelerator(GtkWidget* widget, GtkWindowRecord& record, const std::string& accelerator) {
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator_in_gtk_form(accelerator).c_str(), &key, &modifiers);
    // A text GTK cannot parse leaves key at 0, and the item then works by click alone. Otherwise
    // the shortcut emits the same "activate" signal as a click, so both reach one handler.
    if (key != 0) gtk_widget_add_accelerator(widget, "activate", record.accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
}

GtkWidget* build_item(const MenuItem& item, GtkWindowRecord& record);

GtkWidget* build_submenu(const MenuItem& item, GtkWindowRecord& record) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), record.accelerators);
    for (const MenuItem& child : item.items) gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_item(child, record));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), menu);
    return entry;
}

GtkWidget* build_item(const MenuItem& item, GtkWindowRecord& record) {
    if (item.kind == MenuItem::Kind::Submenu) return build_submenu(item, record);
    // Must come before the table lookup below, which would throw for a separator.
    if (item.kind == MenuItem::Kind::Predefined && item.predefined == PredefinedItem::Separator)
        return gtk_separator_menu_item_new();
    GtkWidget* widget;
    // Only the built-in texts go through mnemonic parsing. A Quit item without text shows "_Exit"
    // with x's neighbour E underlined, while one with its own text keeps the action but shows any
    // underscore literally.
    if (item.kind == MenuItem::Kind::Predefined && item.text.empty())
        widget = gtk_menu_item_new_with_mnemonic(predefined_items().at(item.predefined).text);
    else
        widget = gtk_menu_item_new_with_label(item.text.c_str());
    gtk_widget_set_sensitive(widget, item.enabled);
    if (item.kind == MenuItem::Kind::Custom && item.accelerator) add_accelerator(widget, record, *item.accelerator);
    connect_action(widget, record, item);
    return widget;
}

}  // namespace

// The bar comes back with a floating reference, which the container it is added to takes over.
// Nothing is shown here, so the caller must show the bar and its items.
GtkWidget* build_menu_bar(const Menu& menu, GtkWindowRecord& record) {
    GtkWidget* bar = gtk_menu_bar_new();
    for (const MenuItem& item : menu.items) gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_item(item, record));
    return bar;
}

}  // namespace shell::gtk
