// What the desktop does for the framework and the program: open an address (a web, mail or
// telephone address, or a file's) with its default handler, show a file in the file manager,
// show a notification. All through GIO and the session bus; nothing goes through a shell.
#include <gio/gio.h>

#include "gtk_parts.h"

namespace shell::gtk {

namespace {

std::string take_error(GError* error, std::string_view fallback) {
    std::string message = error ? error->message : std::string(fallback);
    if (error) g_error_free(error);
    return message;
}

struct Bus {
    GDBusConnection* connection = nullptr;
    ~Bus() {
        if (connection) g_object_unref(connection);
    }
};

Result<GDBusConnection*> session_bus(Bus& bus) {
    GError* error = nullptr;
    bus.connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus.connection) return fail("no session bus: " + take_error(error, "unknown error"));
    return bus.connection;
}

// One method call, waited for; its reply is dropped.
Unit call_method(GDBusConnection* bus, const char* service, const char* path, const char* interface, const char* method,
                 GVariant* parameters) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, service, path, interface, method, parameters, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (!reply) return fail(take_error(error, "no reply"));
    g_variant_unref(reply);
    return {};
}

}  // namespace

Unit open_uri(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return fail("could not open " + uri + ": " + take_error(error, "no application"));
    return {};
}

// The file manager's own interface selects the item; without one, its folder opens.
Unit reveal_item(const std::filesystem::path& item) {
    GFile* file = g_file_new_for_path(item.c_str());
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    std::string item_uri = uri;
    g_free(uri);
    Bus bus;
    if (auto connection = session_bus(bus)) {
        const char* items[] = {item_uri.c_str(), nullptr};
        auto shown = call_method(*connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                 "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""));
        if (shown) return {};
    }
    GFile* folder = g_file_new_for_path(item.parent_path().c_str());
    char* folder_uri = g_file_get_uri(folder);
    g_object_unref(folder);
    std::string target = folder_uri;
    g_free(folder_uri);
    return open_uri(target);
}

Unit notify(const std::string& app_name, const std::string& title, const std::string& body) {
    Bus bus;
    TRY(GDBusConnection * connection, session_bus(bus));
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, "", title.c_str(), body.c_str(),
                                         &actions, &hints, -1);
    auto sent = call_method(connection, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                            "org.freedesktop.Notifications", "Notify", parameters);
    if (!sent) return fail("the notification could not be shown: " + sent.error());
    return {};
}

}  // namespace shell::gtk
