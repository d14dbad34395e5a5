/*
 * Broadcasts the badge count on the session bus; each failure comes back as an error text.
 */
#include "gtk_parts.h"

namespace shell::gtk {

// Desktop docks that show counts listen for this signal of the launcher-entry protocol.
Unit send_badge_count(const std::string& desktop_id, std::optional<int64_t> count) {
    GError* error = nullptr;
    // Blocks until the bus answers. The connection is shared and returned with a reference, which
    // is released after sending.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::string message = error ? error->message : "no session bus";
        if (error) g_error_free(error);
        return fail("the badge count cannot be shown: " + message);
    }
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
    // A count of 5 is sent as 5 and visible; no count is sent as 0 and hidden. Zero and negative
    // counts are hidden too.
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count.has_value() && *count > 0));
    std::string app_uri = "application://" + desktop_id + ".desktop";
    // The null destination makes it a broadcast, so success means the signal was queued, not that
    // a dock showed it. Building the tuple consumes the properties builder, which therefore needs
    // no clearing.
    gboolean sent = g_dbus_connection_emit_signal(bus, nullptr, "/com/canonical/unity/launcherentry/vell",
                                                  "com.canonical.Unity.LauncherEntry", "Update",
                                                  g_variant_new("(sa{sv})", app_uri.c_str(), &properties), &error);
    g_object_unref(bus);
    if (!sent) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        return fail("the badge count cannot be shown: " + message);
    }
    return {};
}

}  // namespace shell::gtk
