#pragma once
// A backend without a display: windows are records whose state tests set and read. `run` drains
// posted tasks until exit is asked for; tests usually drive the app step by step instead.
#include <deque>
#include <map>
#include <mutex>

#include "../backend.h"

namespace shell {

struct HeadlessWindow {
    WindowConfig config;
    bool focused = false;
    bool minimized = false;
    bool visible = true;
    bool maximized = false;
    bool fullscreen = false;
    double scale_factor = 1.0;
    PhysicalPosition outer_position;
    PhysicalSize inner_size;
    std::string url;
    std::string title;
    std::optional<int64_t> badge;
};

struct EmittedEvent {
    std::string label;
    std::string event;
    Json payload;
};

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();

    // Test controls.
    std::map<std::string, HeadlessWindow>& records() { return windows_; }
    HeadlessWindow* record(const std::string& label);
    std::vector<EmittedEvent>& emitted() { return emitted_; }
    std::vector<Monitor>& monitor_list() { return monitors_; }
    PhysicalPosition& cursor() { return cursor_; }
    std::optional<Menu>& installed_menu() { return menu_; }
    std::vector<std::string>& arguments() { return arguments_; }
    std::filesystem::path& config_root() { return config_root_; }
    std::filesystem::path& data_root() { return data_root_; }
    std::filesystem::path& resource_root() { return resource_root_; }
    std::function<Unit(const WindowConfig&)> fail_next_create;  // set to make create_window fail
    // What was handed to the desktop: "open URI", "reveal PATH", "notify APP|TITLE|BODY".
    std::vector<std::string>& desktop_requests() { return desktop_requests_; }
    std::optional<std::string> desktop_failure;  // set to make every desktop request fail so
    void attach(BackendSink sink) { sink_ = std::move(sink); }  // stepwise driving, without run()
    std::function<bool()> tasks_idle;  // whether the task run time has settled (set by HeadlessApp)
    std::size_t run_posted();  // runs every task posted so far; answers how many ran
    // Sends a window event through the framework as the platform would.
    void send_window_event(const std::string& label, const WindowEvent& event);
    void send_menu_event(const std::string& id);
    void send_open_url(const std::string& url);
    // Calls a command as a page of `origin` in window `label` would; answers (ok, value) once
    // answered, after running posted tasks and waiting for task-run-time work.
    std::pair<bool, Json> call(const std::string& label, const std::string& command, InvokeBody body,
                               const std::string& origin = "vell-app://localhost");
    int exit_code() const { return exit_code_; }
    bool exit_requested() const { return exit_requested_; }
    bool relaunched() const { return relaunched_; }
    // Ends a stepwise run as the loop's end would: sends Exit, answers the exit code.
    int finish();

    // Backend.
    int run(const Context& context, BackendSink sink) override;
    void post(std::function<void()> task) override;
    void exit(int code) override;
    void relaunch() override { relaunched_ = true; }
    Unit create_window(const WindowConfig& config) override;
    std::vector<std::string> window_labels() const override;
    bool has_window(const std::string& label) const override;
    Result<bool> is_focused(const std::string& label) const override;
    Result<bool> is_minimized(const std::string& label) const override;
    Result<bool> is_visible(const std::string& label) const override;
    Result<bool> is_maximized(const std::string& label) const override;
    Result<bool> is_fullscreen(const std::string& label) const override;
    Result<double> scale_factor(const std::string& label) const override;
    Result<PhysicalPosition> outer_position(const std::string& label) const override;
    Result<PhysicalSize> inner_size(const std::string& label) const override;
    Result<std::string> url(const std::string& label) const override;
    Result<std::string> title(const std::string& label) const override;
    Unit navigate(const std::string& label, const std::string& url) override;
    Unit unminimize(const std::string& label) override;
    Unit toggle_maximize(const std::string& label) override;
    Unit show(const std::string& label) override;
    Unit set_focus(const std::string& label) override;
    Unit set_title(const std::string& label, const std::string& title) override;
    Unit close(const std::string& label) override;
    Unit set_badge_count(const std::string& label, std::optional<int64_t> count) override;
    Unit open_with_system(const std::string& uri) override { return desktop("open " + uri); }
    Unit reveal_item(const std::filesystem::path& item) override { return desktop("reveal " + item.string()); }
    Unit notify(const std::string& app_name, const std::string& title, const std::string& body) override {
        return desktop("notify " + app_name + "|" + title + "|" + body);
    }
    void emit(const std::string& label, const std::string& event, const Json& payload) override;
    std::vector<Monitor> monitors() const override;
    std::optional<Monitor> primary_monitor() const override;
    Result<PhysicalPosition> cursor_position() const override;
    Unit set_menu(const Menu& menu) override;
    std::filesystem::path config_dir() const override;
    std::filesystem::path data_dir() const override;
    std::filesystem::path resource_dir() const override;
    std::vector<std::string> launch_arguments() const override;

private:
    std::map<std::string, HeadlessWindow> windows_;
    std::vector<std::string> order_;
    std::vector<EmittedEvent> emitted_;
    std::vector<std::string> desktop_requests_;
    Unit desktop(std::string request) {
        desktop_requests_.push_back(std::move(request));
        if (desktop_failure) return fail(*desktop_failure);
        return {};
    }
    std::vector<Monitor> monitors_;
    PhysicalPosition cursor_;
    std::optional<Menu> menu_;
    std::vector<std::string> arguments_;
    std::filesystem::path config_root_, data_root_, resource_root_;
    mutable std::mutex posted_mutex_;
    std::deque<std::function<void()>> posted_;
    BackendSink sink_;
    int exit_code_ = 0;
    bool exit_requested_ = false;
    bool exit_sent_ = false;
    bool relaunched_ = false;

    Result<HeadlessWindow*> live(const std::string& label);
    Result<const HeadlessWindow*> live(const std::string& label) const;
    void focus_only(const std::string& label);
};

}  // namespace shell
