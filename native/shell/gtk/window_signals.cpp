#include "gtk_parts.h"

namespace shell::gtk {

namespace {

// A WebDriver session's own window is the driver's, not the program's: the program hears
// nothing of it, and it never keeps the program running.
void report(GtkWindowRecord& record, WindowEventKind kind, bool focused = false) {
    if (record.automation || record.backend->ending() || !record.backend->sink().window_event) return;
    record.backend->sink().window_event(record.label, WindowEvent{kind, focused});
}

// The close goes ahead whatever the handler does: nothing vetoes it.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    report(*static_cast<GtkWindowRecord*>(data), WindowEventKind::CloseRequested);
    return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    report(*static_cast<GtkWindowRecord*>(data), WindowEventKind::Focused, true);
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
    report(*static_cast<GtkWindowRecord*>(data), WindowEventKind::Focused, false);
    return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto& record = *static_cast<GtkWindowRecord*>(data);
    GdkRectangle now{event->x, event->y, event->width, event->height};
    bool resized = now.width != record.last_geometry.width || now.height != record.last_geometry.height;
    bool moved = now.x != record.last_geometry.x || now.y != record.last_geometry.y;
    record.last_geometry = now;
    if (resized) report(record, WindowEventKind::Resized);
    if (moved) report(record, WindowEventKind::Moved);
    return FALSE;
}

gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto& record = *static_cast<GtkWindowRecord*>(data);
    record.minimized = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    record.maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    record.fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    return FALSE;
}

void on_scale(GObject*, GParamSpec*, gpointer data) {
    report(*static_cast<GtkWindowRecord*>(data), WindowEventKind::ScaleFactorChanged);
}

// A WebDriver session closing its window, or a page closing itself, asks as the user would.
void on_view_close(WebKitWebView*, gpointer data) {
    gtk_window_close(GTK_WINDOW(static_cast<GtkWindowRecord*>(data)->window));
}

// The record is removed first, so the core sees the window gone when Destroyed arrives.
void on_destroy(GtkWidget*, gpointer data) {
    auto& record = *static_cast<GtkWindowRecord*>(data);
    GtkBackend* backend = record.backend;
    std::string label = record.label;
    bool quiet = backend->ending() || record.automation;
    backend->forget(&record);
    if (!quiet && backend->sink().window_event) backend->sink().window_event(label, WindowEvent{WindowEventKind::Destroyed});
}

}  // namespace

void connect_window_signals(GtkWindowRecord& record) {
    g_signal_connect(record.window, "delete-event", G_CALLBACK(on_delete), &record);
    g_signal_connect(record.window, "focus-in-event", G_CALLBACK(on_focus_in), &record);
    g_signal_connect(record.window, "focus-out-event", G_CALLBACK(on_focus_out), &record);
    g_signal_connect(record.window, "configure-event", G_CALLBACK(on_configure), &record);
    g_signal_connect(record.window, "window-state-event", G_CALLBACK(on_state), &record);
    g_signal_connect(record.window, "notify::scale-factor", G_CALLBACK(on_scale), &record);
    g_signal_connect(record.window, "destroy", G_CALLBACK(on_destroy), &record);
}

void connect_view_signals(GtkWindowRecord& record) {
    g_signal_connect(record.view, "close", G_CALLBACK(on_view_close), &record);
}

}  // namespace shell::gtk
