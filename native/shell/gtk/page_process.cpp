#include "gtk_parts.h"

namespace shell::gtk {

namespace {

// The page process ended under a window: a crash or the memory limit. One process serves every
// app window, so every one of them hears this; each is reloaded where it stood (its address keeps
// its thread), and the backend reports the loss once.
void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // ended on purpose, by this program
    auto& record = *static_cast<GtkWindowRecord*>(data);
    record.page_lost = true;
    record.backend->recover_lost_pages();
}

}  // namespace

void connect_page_process(GtkWindowRecord& record) {
    g_signal_connect(record.view, "web-process-terminated", G_CALLBACK(on_terminated), &record);
}

}  // namespace shell::gtk
