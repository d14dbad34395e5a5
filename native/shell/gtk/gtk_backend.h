#pragma once
// The desktop backend: GTK 3 windows, each holding one WebKitGTK web view, on the GLib main
// loop of the main thread. App pages come from the embedded assets on the app origin and
// talk to the native side through a script message channel; external pages get nothing.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "../backend.h"
#include "large_answers.h"

namespace shell::gtk {

class GtkBackend;

// One live window. Owned by the backend; dies with its GtkWindow.
struct GtkWindowRecord {
    GtkBackend* backend = nullptr;
    std::string label;
    WindowConfig config;
    bool app_page = false;  // served from the app origin, with the script interface
    bool automation = false;  // created for a WebDriver session, which navigates it freely
    GtkWidget* window = nullptr;
    GtkWidget* box = nullptr;
    GtkWidget* menu_bar = nullptr;
    GtkAccelGroup* accelerators = nullptr;
    WebKitWebView* view = nullptr;
    bool page_lost = false;  // its page process ended; its page comes back on the next turn of the loop
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    GdkRectangle last_geometry{};  // to tell moves from resizes
};

class GtkBackend final : public Backend {
public:
    GtkBackend();
    ~GtkBackend() override;

    int run(const Context& context, BackendSink sink) override;
    void post(std::function<void()> task) override;
    void exit(int code) override;
    void relaunch() override;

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
    Unit open_with_system(const std::string& uri) override;
    Unit reveal_item(const std::filesystem::path& item) override;
    Unit notify(const std::string& app_name, const std::string& title, const std::string& body) override;
    void emit(const std::string& label, const std::string& event, const Json& payload) override;

    std::vector<Monitor> monitors() const override;
    std::optional<Monitor> primary_monitor() const override;
    Result<PhysicalPosition> cursor_position() const override;
    Unit set_menu(const Menu& menu) override;

    std::filesystem::path config_dir() const override;
    std::filesystem::path data_dir() const override;
    std::filesystem::path resource_dir() const override;
    std::vector<std::string> launch_arguments() const override;

    // Used by the signal handlers of windows, menus, the channel and automation.
    const BackendSink& sink() const { return sink_; }
    const Context& context() const { return *context_; }
    const std::string& bridge_key() const { return bridge_key_; }
    LargeAnswers& large_answers() { return large_answers_; }
    bool ending() const { return ending_; }
    bool on_main_thread() const;  // the thread that runs the event loop
    void forget(GtkWindowRecord* record);  // the GtkWindow is being destroyed
    WebKitWebView* create_automation_view();
    // Brings back, on the next turn of the loop, the page of every window whose page process
    // ended, and reports the loss once for all of them (one shared process ends under every app
    // window at once).
    void recover_lost_pages();

private:
    Result<GtkWindowRecord*> live(const std::string& label) const;
    Result<GtkWindowRecord*> open_window(const WindowConfig& config, bool automation);
    void build_widgets(GtkWindowRecord& record);
    void install_view(GtkWindowRecord& record);
    WebKitWebView* make_view(GtkWindowRecord& record);
    WebKitWebView* app_view_to_relate() const;
    void reload_lost_pages();
    void install_menu(GtkWindowRecord& record);
    void end_loop();

    const Context* context_ = nullptr;
    std::thread::id loop_thread_;
    BackendSink sink_;
    WebKitWebContext* web_context_ = nullptr;
    WebKitSettings* settings_ = nullptr;
    std::string bridge_key_;
    LargeAnswers large_answers_;
    bool automation_ = false;
    int automation_views_ = 0;
    bool recovery_posted_ = false;

    mutable std::mutex windows_mutex_;  // labels are read from worker threads (emit_to)
    std::map<std::string, std::unique_ptr<GtkWindowRecord>> windows_;
    std::vector<std::string> order_;

    std::optional<Menu> menu_;
    bool loop_running_ = false;
    bool exit_requested_ = false;
    bool ending_ = false;
    int exit_code_ = 0;
};

}  // namespace shell::gtk
