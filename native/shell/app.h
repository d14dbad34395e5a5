#pragma once
// The application: builder, handle and run loop. The program sees only this interface.
#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "backend.h"
#include "context.h"
#include "events.h"
#include "invoke.h"
#include "menu.h"
#include "result.h"

namespace shell {

class AppHandle;
class Plugin;

// A live window, named by its label. Cheap to copy; every call fails with a text once the
// window is gone.
class Window {
public:
    Window(AppHandle& app, std::string label) : app_(&app), label_(std::move(label)) {}
    const std::string& label() const { return label_; }
    AppHandle& app() const { return *app_; }

    Result<bool> is_focused() const;
    Result<bool> is_minimized() const;
    Result<bool> is_visible() const;
    Result<double> scale_factor() const;
    Result<PhysicalPosition> outer_position() const;
    Result<PhysicalSize> inner_size() const;
    Result<std::string> url() const;
    Result<std::string> title() const;
    Unit navigate(const std::string& url) const;
    Unit unminimize() const;
    Unit show() const;
    Unit set_focus() const;
    Unit set_title(const std::string& title) const;
    Unit close() const;  // a close request, as if the user closed it
    Unit set_badge_count(std::optional<int64_t> count) const;
    void emit(const std::string& event, const Json& payload) const;

private:
    AppHandle* app_;
    std::string label_;
};

using CommandHandler = std::function<bool(AppHandle&, Invoke&)>;  // false: not handled
using WindowEventHandler = std::function<void(Window&, const WindowEvent&)>;
using SetupHook = std::function<Unit(AppHandle&)>;
using RunEventHandler = std::function<void(AppHandle&, const RunEvent&)>;
using MenuEventHandler = std::function<void(AppHandle&, const std::string& id)>;
using OpenUrlHandler = std::function<void(AppHandle&, const std::string& url)>;

class AppHandle {
public:
    AppHandle(std::unique_ptr<Backend> backend, Context context);
    ~AppHandle();
    AppHandle(const AppHandle&) = delete;
    AppHandle& operator=(const AppHandle&) = delete;

    const Config& config() const { return context_.config; }
    const Context& context() const { return context_; }
    const PermissionLayer& permissions() const { return permissions_; }
    Backend& backend() { return *backend_; }

    // Managed state, registered once by type and looked up by type.
    template <class T>
    T& state() {
        return *std::any_cast<std::shared_ptr<T>&>(states_.at(std::type_index(typeid(T))));
    }
    template <class T>
    bool manages() const { return states_.contains(std::type_index(typeid(T))); }
    void manage_any(std::type_index type, std::any value) { states_.emplace(type, std::move(value)); }

    // Windows.
    std::optional<Window> get_window(const std::string& label);
    std::vector<Window> windows();  // creation order
    Result<Window> build_window(const WindowConfig& config);
    const WindowConfig* window_template(const std::string& label) const;
    std::vector<Monitor> monitors() const;
    std::optional<Monitor> primary_monitor() const;

    // Events to the page.
    void emit_to(const std::string& label, const std::string& event, const Json& payload);
    void emit_all(const std::string& event, const Json& payload);

    // Threads.
    void run_on_main_thread(std::function<void()> task);  // posts to the event loop
    void spawn_task(std::function<void()> task);          // the task run time's workers
    // A lane has one worker of its own: its tasks run one at a time, in the order given, and
    // never wait behind the task run time's work (nor the task run time behind them).
    void spawn_in_lane(std::string_view lane, std::function<void()> task);

    // Menus and deep links.
    Unit set_menu(const Menu& menu);
    void on_menu_event(MenuEventHandler handler);
    void on_open_url(OpenUrlHandler handler);
    std::vector<std::string> launch_urls() const;  // deep links given on the command line

    // Paths named after the application identifier.
    Result<std::filesystem::path> app_config_dir() const;
    Result<std::filesystem::path> app_data_dir() const;
    Result<std::filesystem::path> resource_dir() const;

    // Process.
    void exit(int code);
    void restart();  // after the run-event handler has seen Exit
    bool restart_requested() const { return restart_requested_; }

    // Plug-ins, by name.
    Plugin* plugin(const std::string& name);

    // Framework internals used by App, the backends and the test harness.
    void dispatch(Invoke call);           // permission layer, then the plug-in or command handler
    Unit start();                          // runs the set-up hook, then sends Ready
    BackendSink make_sink();               // how the backend reports to this handle
    bool task_runtime_idle() const;
    struct Handlers;
    Handlers& handlers() { return *handlers_; }

private:
    std::unique_ptr<Backend> backend_;
    Context context_;
    PermissionLayer permissions_;
    std::unordered_map<std::type_index, std::any> states_;
    std::unique_ptr<Handlers> handlers_;
    std::atomic<bool> restart_requested_ = false;  // set from whichever thread asks
    bool fatal_ = false;     // the set-up failed: the loop ends without run events
    bool exiting_ = false;   // exit was requested: closing windows no longer ends the loop

    void dispatch_plugin(Invoke& call);
    void on_ready();
    void on_window_event(const std::string& label, const WindowEvent& event);
    void on_run_event(const RunEvent& event);
};

// A plug-in answers its own "plugin:NAME|command" calls and may add script to app pages.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string name() const = 0;
    virtual Unit setup(AppHandle&) { return {}; }
    // The call has passed the permission layer; answer through call.responder.
    virtual void handle(AppHandle& app, const std::string& command, Invoke& call) = 0;
    virtual void on_run_event(AppHandle&, const RunEvent&) {}
};

class App {
public:
    explicit App(std::unique_ptr<AppHandle> handle) : handle_(std::move(handle)) {}
    AppHandle& handle() { return *handle_; }
    // Runs the event loop on this thread until it ends; answers the process exit code.
    int run(RunEventHandler on_run_event);

private:
    std::unique_ptr<AppHandle> handle_;
};

class Builder {
public:
    Builder();
    ~Builder();
    Builder(Builder&&) noexcept;
    Builder& operator=(Builder&&) noexcept;
    // The builder with the platform's real backend; defined by the platform's backend module
    // (gtk/), so unit tests never link a display toolkit.
    static Builder default_builder();

    Builder& plugin(std::unique_ptr<Plugin> plugin);
    template <class T>
    Builder& manage(std::shared_ptr<T> state) {
        return manage_erased(std::type_index(typeid(T)), std::any(std::move(state)));
    }
    Builder& invoke_handler(CommandHandler handler);
    Builder& on_window_event(WindowEventHandler handler);
    Builder& setup(SetupHook hook);
    Builder& backend(std::unique_ptr<Backend> backend);  // default_builder() sets the platform's

    Result<App> build(Context context);

private:
    Builder& manage_erased(std::type_index type, std::any state);
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The platform's real backend (defined by the platform's backend module).
std::unique_ptr<Backend> make_platform_backend();

}  // namespace shell
