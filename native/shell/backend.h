#pragma once
// What one platform provides. The GTK + WebKitGTK backend is the real one; the headless backend
// keeps windows as plain records so the program is unit-tested without a display. Another
// platform (a Windows web-view backend, say) is one more folder beside gtk/: an implementation
// of this interface plus the two functions of app.h that name the platform's backend,
// `make_platform_backend` and `Builder::default_builder` (see gtk/default_builder.cpp).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "context.h"
#include "events.h"
#include "geometry.h"
#include "invoke.h"
#include "json.h"
#include "menu.h"
#include "result.h"
#include "window_config.h"

namespace shell {

// How a backend reports to the framework core. Every callback runs on the event-loop thread.
struct BackendSink {
    std::function<void()> ready;
    std::function<void(const std::string& label, const WindowEvent&)> window_event;
    std::function<void(const std::string& menu_id)> menu_event;
    std::function<void(Invoke)> invoke;  // a page called a command
    std::function<void(const std::string& url)> open_url;  // a deep link reached the running program
    std::function<void(const RunEvent&)> run_event;  // ExitRequested when the loop is asked to end, Exit as it ends
};

// Window, menu and monitor calls are made on the event-loop thread; post, exit, emit and the
// label queries (has_window, window_labels) may come from any thread.
class Backend {
public:
    virtual ~Backend() = default;

    // Runs the event loop on the calling thread until it ends; answers the exit code.
    virtual int run(const Context& context, BackendSink sink) = 0;
    virtual void post(std::function<void()> task) = 0;  // thread-safe
    virtual void exit(int code) = 0;  // ends the loop: ExitRequested, then Exit, then run returns
    // Starts the program again with the same arguments; called after run has returned.
    virtual void relaunch() = 0;

    virtual Unit create_window(const WindowConfig& config) = 0;
    virtual std::vector<std::string> window_labels() const = 0;  // in creation order
    virtual bool has_window(const std::string& label) const = 0;
    virtual Result<bool> is_focused(const std::string& label) const = 0;
    virtual Result<bool> is_minimized(const std::string& label) const = 0;
    virtual Result<bool> is_visible(const std::string& label) const = 0;
    virtual Result<bool> is_maximized(const std::string& label) const = 0;
    virtual Result<bool> is_fullscreen(const std::string& label) const = 0;
    virtual Result<double> scale_factor(const std::string& label) const = 0;
    virtual Result<PhysicalPosition> outer_position(const std::string& label) const = 0;
    virtual Result<PhysicalSize> inner_size(const std::string& label) const = 0;
    virtual Result<std::string> url(const std::string& label) const = 0;
    virtual Result<std::string> title(const std::string& label) const = 0;
    virtual Unit navigate(const std::string& label, const std::string& url) = 0;
    virtual Unit unminimize(const std::string& label) = 0;
    virtual Unit toggle_maximize(const std::string& label) = 0;  // the title bar's double click
    virtual Unit show(const std::string& label) = 0;
    virtual Unit set_focus(const std::string& label) = 0;
    virtual Unit set_title(const std::string& label, const std::string& title) = 0;
    virtual Unit close(const std::string& label) = 0;  // a close request: CloseRequested, then Destroyed
    virtual Unit set_badge_count(const std::string& label, std::optional<int64_t> count) = 0;
    // Delivers an event to one window's page, as a value (never as script text).
    virtual void emit(const std::string& label, const std::string& event, const Json& payload) = 0;

    virtual std::vector<Monitor> monitors() const = 0;
    virtual std::optional<Monitor> primary_monitor() const = 0;
    virtual Result<PhysicalPosition> cursor_position() const = 0;  // on the virtual desktop
    virtual Unit set_menu(const Menu& menu) = 0;

    // The desktop: an address (web, mail, telephone, or a file's file: address) handed to its
    // default handler, an item shown in the file manager, a notification. Nothing else of the
    // framework or the program talks to the desktop.
    virtual Unit open_with_system(const std::string& uri) = 0;
    virtual Unit reveal_item(const std::filesystem::path& item) = 0;
    virtual Unit notify(const std::string& app_name, const std::string& title, const std::string& body) = 0;

    virtual std::filesystem::path config_dir() const = 0;    // user configuration root (XDG)
    virtual std::filesystem::path data_dir() const = 0;      // user data root (XDG)
    virtual std::filesystem::path resource_dir() const = 0;  // installed resources
    virtual std::vector<std::string> launch_arguments() const = 0;  // without the program's own path
};

}  // namespace shell
