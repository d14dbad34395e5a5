#pragma once
// The helpers the GTK backend is assembled from, one file each.
#include <filesystem>
#include <string>
#include <vector>

#include "../rendering_mode.h"
#include "gtk_backend.h"

namespace shell::gtk {

// web_context.cpp: the one web context of all windows, with its own persistent data folder.
WebKitWebContext* make_web_context(GtkBackend& backend, const std::filesystem::path& website_data, bool automation);
// One settings object for every view: related views must share the one they were made with.
WebKitSettings* make_settings(const Context& context, RenderingMode rendering);
// gl_probe.cpp: the display's GL renderer, as GL names it; none when the display has no GL.
std::optional<std::string> display_gl_renderer();
// The rendering mode this start uses (the rule is in rendering_mode.h).
RenderingMode rendering_for_display();

// asset_scheme.cpp: answers a request of the app origin from the embedded assets.
void serve_asset(WebKitURISchemeRequest* request, const EmbeddedAssets* assets);
// Answers a waiting large reply once, by its token (see large_answers.h); 404 for any other.
void serve_large_answer(WebKitURISchemeRequest* request, LargeAnswers& answers, std::string_view token);

// script_channel.cpp: the content of an app window's page: the script interface and its channel.
WebKitUserContentManager* make_app_content(GtkWindowRecord& record);

// navigation_policy.cpp: where a window may go, and which addresses the system opens instead.
void connect_navigation_policy(GtkWindowRecord& record);

// system_opener.cpp: a navigation the page may not make itself, handed to the desktop.
bool opens_with_system(const std::string& uri);  // http, https, mailto, tel
void open_with_system(const std::string& uri);

// desktop_services.cpp: the desktop's default handlers, file manager and notifications.
Unit open_uri(const std::string& uri);
Unit reveal_item(const std::filesystem::path& item);
Unit notify(const std::string& app_name, const std::string& title, const std::string& body);

// menu_bar.cpp
GtkWidget* build_menu_bar(const Menu& menu, GtkWindowRecord& record);
// accelerator.cpp: "CmdOrCtrl+Shift+N" -> "<Control><Shift>n" ("CmdOrCtrl" is Ctrl here).
std::string accelerator_in_gtk_form(const std::string& accelerator);

// window_signals.cpp: close requests, focus, state and destruction reported to the core.
void connect_window_signals(GtkWindowRecord& record);
void connect_view_signals(GtkWindowRecord& record);  // of the window's current web view

// monitors.cpp
std::vector<Monitor> list_monitors();
std::optional<Monitor> primary_monitor_of_display();

// process_info.cpp
std::vector<std::string> command_line();  // with the program's own path first
std::filesystem::path executable_dir();
void relaunch_process();

// badge.cpp: the launcher's count badge (Unity launcher entry over the session bus).
Unit send_badge_count(const std::string& desktop_id, std::optional<int64_t> count);

// automation.cpp: sessions of the WebDriver, only when the program was started for one.
void connect_automation(WebKitWebContext* context, GtkBackend& backend);

// page_process.cpp: a window whose page process ended gets its page back (see GtkBackend::recover_lost_pages).
void connect_page_process(GtkWindowRecord& record);

// permission_requests.cpp: media and clipboard for app pages only.
void connect_permission_requests(GtkWindowRecord& record);

}  // namespace shell::gtk
