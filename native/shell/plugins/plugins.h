#pragma once
// The framework's plug-ins for the page, by the names the page calls them with
// ("plugin:NAME|command"). Each call has passed the permission layer before it gets here.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../app.h"
#include "http_fetch.h"

namespace shell {

// process: exit and restart.
std::unique_ptr<Plugin> make_process_plugin();

// What the system does with an address or a file; a function left empty is the platform
// backend's (the desktop's own handlers).
struct SystemOpener {
    std::function<Unit(const std::string& uri)> open_uri;
    std::function<Unit(const std::filesystem::path& item)> reveal;
};

// opener: open_url within its scope, reveal_item_in_dir.
std::unique_ptr<Plugin> make_opener_plugin(SystemOpener system = {});

// http: fetch, fetch_send, fetch_read_body, fetch_cancel, fetch_cancel_body.
std::unique_ptr<Plugin> make_http_plugin();

// How a notification reaches the desktop; empty: the platform backend's (the session's
// notification service).
using NotificationSender = std::function<Unit(const std::string& app_name, const std::string& title, const std::string& body)>;

// notification: permission (always granted here) and sending.
std::unique_ptr<Plugin> make_notification_plugin(NotificationSender send = {});

// Where an update is fetched from and installed to.
struct UpdaterSystem {
    std::function<Result<FetchResponse>(const FetchRequest&)> fetch;
    std::function<Result<std::filesystem::path>()> install_dir;  // the folder the running program lives in
    std::string program_name = "vell";  // the program's file in that folder
};
UpdaterSystem installed_updater_system();

// updater: check, download, install, download_and_install.
std::unique_ptr<Plugin> make_updater_plugin(UpdaterSystem system = installed_updater_system());

}  // namespace shell
