#include "gtk_parts.h"

namespace shell::gtk {

namespace {
// App pages record sound, camera and screen (Studio, voice messages) and use the clipboard;
// external pages get none of it.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    auto& record = *static_cast<GtkWindowRecord*>(data);
    bool wanted = WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) || WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request) ||
                  WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request);
    if (record.app_page && wanted) webkit_permission_request_allow(request);
    else webkit_permission_request_deny(request);
    return TRUE;
}
}  // namespace

void connect_permission_requests(GtkWindowRecord& record) {
    g_signal_connect(record.view, "permission-request", G_CALLBACK(on_permission_request), &record);
}

}  // namespace shell::gtk
