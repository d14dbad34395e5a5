/*
 * Runs the program's windows on GTK and WebKitGTK: each record ties together a GTK window, its
 * box, an optional menu bar and a web view. run() makes the shared web context and settings, posts
 * the ready callback and enters the loop, so windows can be built only from then on. windows_ owns
 * the records and order_ keeps their labels in order of creation; both change together under
 * windows_mutex_, which is released before widgets are built. Work from other threads enters
 * through post(), which exit() and emit() use by themselves.
 */
#include "gtk_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "../window_url.h"
#include "bridge_script.h"
#include "gtk_parts.h"

namespace shell::gtk {

namespace {

// Makes 64 hex digits. The generator's range of 2^32 values divides evenly by 16, so no digit is
// favoured, and hex digits need no escaping inside the script's string literal.
std::string fresh_key() {
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 64; ++i) key += digits[random() % 16];
    return key;
}

std::string not_found(const std::string& label) { return "window `" + label + "` not found"; }

// Runs a task once: returning G_SOURCE_REMOVE drops the idle source, which in turn calls the
// deleter given in post().
gboolean run_posted(gpointer task) {
    (*static_cast<std::function<void()>*>(task))();
    return G_SOURCE_REMOVE;
}

// Passes a page's title to the window's callback only; the GTK window keeps its own title. A title
// that is null, as before a page has one, is not reported.
void on_title_changed(GObject*, GParamSpec*, gpointer data) {
    auto& record = *static_cast<GtkWindowRecord*>(data);
    const char* title = webkit_web_view_get_title(record.view);
    if (title && record.config.on_document_title_changed) record.config.on_document_title_changed(title);
}

void apply_geometry(GtkWindowRecord& record) {
    GtkWindow* window = GTK_WINDOW(record.window);
    const WindowConfig& config = record.config;
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(std::lround(config.inner_size.width)),
                                static_cast<int>(std::lround(config.inner_size.height)));
    // GDK_HINT_MIN_SIZE tells GTK to read the two minimum fields alone, so the zeros in the rest
    // of the struct set no limit.
    if (config.min_inner_size) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(std::lround(config.min_inner_size->width));
        hints.min_height = static_cast<int>(std::lround(config.min_inner_size->height));
        gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    // A given position wins over centring; with neither, placement is left to the window manager.
    if (config.position)
        gtk_window_move(window, static_cast<int>(std::lround(config.position->x)), static_cast<int>(std::lround(config.position->y)));
    else if (config.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
}

}  // namespace

GtkBackend::GtkBackend() : bridge_key_(fresh_key()) {}

// Both are still null when run() never got as far as making them.
GtkBackend::~GtkBackend() {
    if (settings_) g_object_unref(settings_);
    if (web_context_) g_object_unref(web_context_);
}

// Blocks until the loop ends and returns the code given to exit(), or 1 when no display opens, in
// which case the sink hears nothing. The context is kept by pointer, so it must outlive the run.
int GtkBackend::run(const Context& context, BackendSink sink) {
    context_ = &context;
    sink_ = std::move(sink);
    // Stored before anything else can ask on_main_thread(), which decides whether exit() and
    // emit() act at once or post themselves.
    loop_thread_ = std::this_thread::get_id();
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    // Must be settled before the web context and the settings are made, as both depend on it. Only
    // the exact argument counts.
    for (const std::string& argument : launch_arguments()) automation_ = automation_ || argument == "--automation";
    std::filesystem::path website_data = data_dir() / context.config.package.identifier / "webview";
    web_context_ = make_web_context(*this, website_data, automation_);
    // A WebDriver session takes its screenshots from the compositor: without it they never come.
    settings_ = make_settings(context, automation_ ? RenderingMode::Compositing : rendering_for_display());
    // Posted rather than called, so the program's ready code runs inside the loop, with the
    // context and settings in place.
    post([this] {
        if (sink_.ready) sink_.ready();
    });
    loop_running_ = true;
    // An exit() on this thread before loop_running_ was set has only recorded the request, as
    // there was no loop to quit; this test honours it.
    if (!exit_requested_) gtk_main();
    loop_running_ = false;
    end_loop();
    return exit_code_;
}

// Exit reaches the handlers while the windows still stand, so their geometry can be saved;
// then the windows go without further events.
void GtkBackend::end_loop() {
    if (sink_.run_event) sink_.run_event(RunEvent{RunEventKind::Exit, exit_code_});
    // Keeps reload_lost_pages from reporting a lost page process while the windows are being torn
    // down.
    ending_ = true;
    // The widgets are gathered first because destroying a window can lead to forget(), which
    // erases from windows_ and would upset a loop over it.
    std::vector<GtkWidget*> remaining;
    for (auto& [label, record] : windows_) remaining.push_back(record->window);
    for (GtkWidget* window : remaining) gtk_widget_destroy(window);
}

// May be called from any thread; the task runs later on the loop, never inside this call. Default
// priority puts it ahead of GTK's redraws, which a plain idle source would wait behind. The task
// is moved to the heap and freed by the deleter when its source goes.
void GtkBackend::post(std::function<void()> task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(task)),
                    [](gpointer task) { delete static_cast<std::function<void()>*>(task); });
}

// The first request wins: after exit(3), a later exit(0) returns early and run() still returns 3.
void GtkBackend::exit(int code) {
    if (!on_main_thread()) return post([this, code] { exit(code); });
    if (exit_requested_) return;
    // Set before the event goes out, so a handler that calls exit() again returns at once instead
    // of reporting without end.
    exit_requested_ = true;
    exit_code_ = code;
    if (sink_.run_event) sink_.run_event(RunEvent{RunEventKind::ExitRequested, code});
    if (loop_running_) gtk_main_quit();
}

void GtkBackend::relaunch() { relaunch_process(); }

// Compares with the thread that entered run(), so the answer has meaning only after that.
bool GtkBackend::on_main_thread() const { return std::this_thread::get_id() == loop_thread_; }

// Checks the resolved address, so a relative app path is judged by what it becomes. The driver's
// windows start on about:blank, which would fail here; they go straight to open_window.
Unit GtkBackend::create_window(const WindowConfig& config) {
    std::string address = resolve_window_url(config.url);
    if (!is_app_url(address) && !address.starts_with("https://") && !address.starts_with("http://"))
        return fail("a window shows an app page or an http(s) address, not " + address);
    TRY_VOID(open_window(config, false));
    return {};
}

// Builds a window and returns its record, which windows_ owns; the caller must not free it. A
// label already in use fails before any widget is made.
Result<GtkWindowRecord*> GtkBackend::open_window(const WindowConfig& config, bool automation) {
    {
        std::lock_guard lock(windows_mutex_);
        if (windows_.contains(config.label)) return fail("a window with the label `" + config.label + "` already exists");
    }
    // The web context exists only once run() has made it.
    if (!web_context_) return fail("windows can only be built while the event loop runs");
    auto owned = std::make_unique<GtkWindowRecord>();
    GtkWindowRecord& record = *owned;
    record.backend = this;
    record.label = config.label;
    record.config = config;
    std::string address = resolve_window_url(config.url);
    record.automation = automation;
    // Decides for the life of the window whether its views get the script interface; driver
    // windows count as app pages whatever they show.
    record.app_page = is_app_url(address) || automation;
    // Runs with the lock released, because make_view takes it again to look for a view to relate
    // to. The new record is not in the map yet, so that search cannot find it.
    build_widgets(record);
    // The label is the window's role: session managers (and the end-to-end tests) tell windows
    // apart by it, wherever they stand.
    gtk_window_set_role(GTK_WINDOW(record.window), config.label.c_str());
    {
        std::lock_guard lock(windows_mutex_);
        windows_.emplace(config.label, std::move(owned));
        order_.push_back(config.label);
    }
    // A menu set earlier reaches windows opened later through this line; set_menu covers those
    // already open.
    if (menu_) install_menu(record);
    // A blank window loads nothing and waits for the driver to steer it.
    if (address != "about:blank") webkit_web_view_load_uri(record.view, address.c_str());
    if (config.visible) gtk_widget_show_all(record.window);
    if (config.visible && config.focused) gtk_window_present(GTK_WINDOW(record.window));
    return &record;
}

// The window holds a box: the menu bar on top (once a menu is set), the web view below.
void GtkBackend::build_widgets(GtkWindowRecord& record) {
    record.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    apply_geometry(record);
    record.accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(record.window), record.accelerators);
    // The window holds its own reference to the group, so the record's pointer is borrowed and
    // good for as long as the window lives.
    g_object_unref(record.accelerators);
    record.box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(record.window), record.box);
    install_view(record);
    connect_window_signals(record);
}

// Called for a new window and again when a lost page gets a fresh view, so it connects only what
// belongs to the view; the window's own signals are connected once, in build_widgets. Packing at
// the end leaves the top free for a menu bar.
void GtkBackend::install_view(GtkWindowRecord& record) {
    record.view = make_view(record);
    gtk_box_pack_end(GTK_BOX(record.box), GTK_WIDGET(record.view), TRUE, TRUE, 0);
    connect_navigation_policy(record);
    connect_permission_requests(record);
    connect_view_signals(record);
    connect_page_process(record);
    // The record is the handler's data, which lets forget() and reload_lost_pages find and
    // disconnect it by that pointer.
    if (!record.app_page) g_signal_connect(record.view, "notify::title", G_CALLBACK(on_title_changed), &record);
}

// App pages get the script interface; external pages a content manager with nothing in it.
// Under automation every view is the driver's to see.
//
// App windows after the first are related to a live one, so one page process serves them all;
// pages of outside sites keep processes of their own. Each keeps its own content manager (its
// own channel); the settings object is the one the first was made with, as related views need.
WebKitWebView* GtkBackend::make_view(GtkWindowRecord& record) {
    // Either way this function holds one reference to the manager, given up below once the view
    // has its own.
    WebKitUserContentManager* content = record.app_page ? make_app_content(record) : webkit_user_content_manager_new();
    WebKitWebView* related = record.app_page && !record.automation ? app_view_to_relate() : nullptr;
    // A related view takes its context and automation from the view it is related to.
    auto* view = WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", settings_,
                                                        "user-content-manager", content, nullptr)
                                         : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "settings", settings_,
                                                        "user-content-manager", content, "is-controlled-by-automation",
                                                        automation_ ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    return view;
}

// Finds the oldest app window with a view, or null for the first one. Records whose view is null
// are passed over: that is how windows under repair are kept out.
WebKitWebView* GtkBackend::app_view_to_relate() const {
    std::lock_guard lock(windows_mutex_);
    for (const std::string& label : order_) {
        const GtkWindowRecord& other = *windows_.at(label);
        if (other.app_page && !other.automation && other.view) return other.view;
    }
    return nullptr;
}

// Several windows can share one page process, so one loss may be reported many times. The flag
// folds the reports that come before the task runs into a single repair, and posting puts the
// repair outside the signal handler that noticed the loss.
void GtkBackend::recover_lost_pages() {
    if (recovery_posted_) return;
    recovery_posted_ = true;
    post([this] { reload_lost_pages(); });
}

// A reload would start a page process per window: a view's relation to another is made only
// with the view. So the app windows get fresh views, related to the first of them again, on the
// address they stood at; other pages (outside sites, the driver's) are reloaded in place.
void GtkBackend::reload_lost_pages() {
    // Cleared first, so a loss during the repair can post another.
    recovery_posted_ = false;
    // Pointers are collected under the lock and used after it is released, since install_view
    // takes it again.
    std::vector<GtkWindowRecord*> lost;
    {
        std::lock_guard lock(windows_mutex_);
        for (const std::string& label : order_)
            if (windows_.at(label)->page_lost) lost.push_back(windows_.at(label).get());
    }
    std::vector<std::pair<GtkWindowRecord*, std::string>> rebuilt;
    for (GtkWindowRecord* record : lost) {
        record->page_lost = false;
        if (!record->app_page || record->automation) {
            webkit_web_view_reload(record->view);
            continue;
        }
        const char* uri = webkit_web_view_get_uri(record->view);
        // The address belongs to the old view, so it is copied into a string before that view is
        // destroyed. A view with no address yet goes back to the configured one.
        rebuilt.emplace_back(record, uri ? uri : resolve_window_url(record->config.url));
        // Disconnected before the destroy, so the old view's last signals do not reach a record
        // that is getting a new one.
        g_signal_handlers_disconnect_by_data(record->view, record);
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(record->view), record);
        WebKitWebView* gone = record->view;
        record->view = nullptr;  // no fresh view may be related to a lost one
        gtk_widget_destroy(GTK_WIDGET(gone));
    }
    // A second pass, so every lost view is gone before the first fresh one is made. If windows A
    // and B were all there was, A finds nothing to relate to and starts a process, then B relates
    // to A and shares it.
    for (auto& [record, uri] : rebuilt) {
        install_view(*record);
        webkit_web_view_load_uri(record->view, uri.c_str());
        // Shows the view alone, so a window that was hidden stays hidden.
        gtk_widget_show(GTK_WIDGET(record->view));
    }
    // Driver windows are repaired but not counted: two program windows and one driver window lost
    // are reported as 2.
    int program_windows = static_cast<int>(std::ranges::count_if(lost, [](auto* record) { return !record->automation; }));
    if (!lost.empty() && !ending_ && sink_.run_event)
        sink_.run_event(RunEvent{RunEventKind::PageProcessLost, exit_code_, program_windows});
}

// A session's own browsing context: a window the driver steers, labelled apart from the
// program's windows.
WebKitWebView* GtkBackend::create_automation_view() {
    // Takes the shape of the first configured window, or the defaults when none is configured;
    // label and address are then replaced. The counter gives automation-1, automation-2 and so on.
    WindowConfig config = context_->config.windows.empty() ? WindowConfig{} : context_->config.windows.front();
    config.label = "automation-" + std::to_string(++automation_views_);
    config.url = "about:blank";
    auto record = open_window(config, true);
    // Null tells the caller that no window could be opened.
    return record ? (*record)->view : nullptr;
}

// Takes a window out of the books when it goes. The view must still exist, as its handlers are
// disconnected first.
void GtkBackend::forget(GtkWindowRecord* record) {
    g_signal_handlers_disconnect_by_data(record->view, record);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(record->view), record);
    std::unique_ptr<GtkWindowRecord> gone;
    std::lock_guard lock(windows_mutex_);
    auto found = windows_.find(record->label);
    if (found == windows_.end()) return;
    // Moved out before the erase, so the record and its label stay readable for cleaning order_.
    // The task below keeps it until the loop comes round; a std::function must be copyable, hence
    // the shared pointer there.
    gone = std::move(found->second);
    windows_.erase(found);
    std::erase(order_, gone->label);
    // The record itself outlives this call: the destroy handler still reads it.
    post([gone = std::shared_ptr<GtkWindowRecord>(std::move(gone))] {});
}

// The windows of a WebDriver session are left out: they are not the program's.
std::vector<std::string> GtkBackend::window_labels() const {
    std::lock_guard lock(windows_mutex_);
    std::vector<std::string> labels;
    for (const std::string& label : order_)
        if (!windows_.at(label)->automation) labels.push_back(label);
    return labels;
}

// A driver window counts as absent here, though live() does find it.
bool GtkBackend::has_window(const std::string& label) const {
    std::lock_guard lock(windows_mutex_);
    auto found = windows_.find(label);
    return found != windows_.end() && !found->second->automation;
}

// The common first step of the calls below: a label that is gone becomes an error, not a null
// pointer. The lock covers only the lookup, so the record should be used within the call at hand
// and not kept.
Result<GtkWindowRecord*> GtkBackend::live(const std::string& label) const {
    std::lock_guard lock(windows_mutex_);
    auto found = windows_.find(label);
    if (found == windows_.end()) return fail(not_found(label));
    return found->second.get();
}

Result<bool> GtkBackend::is_focused(const std::string& label) const {
    TRY(auto record, live(label));
    return static_cast<bool>(gtk_window_is_active(GTK_WINDOW(record->window)));
}

Result<bool> GtkBackend::is_minimized(const std::string& label) const {
    TRY(auto record, live(label));
    return record->minimized;
}

// This is GTK's own visible flag, which stays true for a minimized window.
Result<bool> GtkBackend::is_visible(const std::string& label) const {
    TRY(auto record, live(label));
    return static_cast<bool>(gtk_widget_get_visible(record->window));
}

Result<double> GtkBackend::scale_factor(const std::string& label) const {
    TRY(auto record, live(label));
    return static_cast<double>(gtk_widget_get_scale_factor(record->window));
}

// GTK answers in logical pixels, scaled here to physical ones: (100, 50) on a display of scale 2
// becomes (200, 100).
Result<PhysicalPosition> GtkBackend::outer_position(const std::string& label) const {
    TRY(auto record, live(label));
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(record->window), &x, &y);
    int scale = gtk_widget_get_scale_factor(record->window);
    return PhysicalPosition{x * scale, y * scale};
}

Result<PhysicalSize> GtkBackend::inner_size(const std::string& label) const {
    TRY(auto record, live(label));
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(record->window), &width, &height);
    int scale = gtk_widget_get_scale_factor(record->window);
    return PhysicalSize{static_cast<uint32_t>(width * scale), static_cast<uint32_t>(height * scale)};
}

// Until the view has an address of its own, the configured one is given.
Result<std::string> GtkBackend::url(const std::string& label) const {
    TRY(auto record, live(label));
    const char* uri = webkit_web_view_get_uri(record->view);
    return std::string(uri ? uri : resolve_window_url(record->config.url));
}

// The title of the GTK window as last set, not the title of the document in it.
Result<std::string> GtkBackend::title(const std::string& label) const {
    TRY(auto record, live(label));
    const char* title = gtk_window_get_title(GTK_WINDOW(record->window));
    return std::string(title ? title : "");
}

Unit GtkBackend::navigate(const std::string& label, const std::string& url) {
    TRY(auto record, live(label));
    std::string address = resolve_window_url(url);
    // An app window's view carries the script interface, so it is held to app addresses; the
    // refusal comes before the load and the current page stays.
    if (record->app_page && !record->automation && !is_app_url(address))
        return fail("an app window shows only pages of the app");
    webkit_web_view_load_uri(record->view, address.c_str());
    return {};
}

Result<bool> GtkBackend::is_maximized(const std::string& label) const {
    TRY(auto record, live(label));
    return record->maximized;
}

Result<bool> GtkBackend::is_fullscreen(const std::string& label) const {
    TRY(auto record, live(label));
    return record->fullscreen;
}

// Only asks the window manager; the record's flag is not changed here.
Unit GtkBackend::toggle_maximize(const std::string& label) {
    TRY(auto record, live(label));
    if (record->maximized) gtk_window_unmaximize(GTK_WINDOW(record->window));
    else gtk_window_maximize(GTK_WINDOW(record->window));
    return {};
}

// GDK gives the pointer in logical pixels of the default screen; the framework speaks physical ones.
Result<PhysicalPosition> GtkBackend::cursor_position() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    // A missing display, seat or pointer ends here alike.
    if (!pointer) return fail("no pointer device to locate the cursor");
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    // The scale is that of the monitor under the pointer, or 1 if none is found: (300, 200) at
    // scale 2 gives (600, 400).
    int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return PhysicalPosition{x * scale, y * scale};
}

Unit GtkBackend::unminimize(const std::string& label) {
    TRY(auto record, live(label));
    gtk_window_deiconify(GTK_WINDOW(record->window));
    return {};
}

Unit GtkBackend::show(const std::string& label) {
    TRY(auto record, live(label));
    // A window created hidden has had its view left unshown too, so the children must be shown
    // along with it.
    gtk_widget_show_all(record->window);
    return {};
}

Unit GtkBackend::set_focus(const std::string& label) {
    TRY(auto record, live(label));
    // Presenting also shows a hidden window and restores a minimized one.
    gtk_window_present(GTK_WINDOW(record->window));
    return {};
}

Unit GtkBackend::set_title(const std::string& label, const std::string& title) {
    TRY(auto record, live(label));
    gtk_window_set_title(GTK_WINDOW(record->window), title.c_str());
    return {};
}

// As if the user closed it: the close request is reported, then the window goes.
Unit GtkBackend::close(const std::string& label) {
    TRY(auto record, live(label));
    // GTK delivers the close request from the loop, so the window still stands when this returns.
    gtk_window_close(GTK_WINDOW(record->window));
    return {};
}

Unit GtkBackend::open_with_system(const std::string& uri) { return gtk::open_uri(uri); }

// The qualifier matters: the bare name would find this method and call it again without end. The
// same holds for notify below.
Unit GtkBackend::reveal_item(const std::filesystem::path& item) { return gtk::reveal_item(item); }

Unit GtkBackend::notify(const std::string& app_name, const std::string& title, const std::string& body) {
    return gtk::notify(app_name, title, body);
}

// The label is only checked for a living window; the count itself goes out under the package
// identifier, for the whole program.
Unit GtkBackend::set_badge_count(const std::string& label, std::optional<int64_t> count) {
    TRY_VOID(live(label));
    return send_badge_count(context_->config.package.identifier, count);
}

// The event travels as an argument of a fixed function, so no payload text becomes script.
void GtkBackend::emit(const std::string& label, const std::string& event, const Json& payload) {
    // The task takes copies, because the caller's references may be gone by the time it runs.
    if (!on_main_thread()) return post([this, label, event, payload] { emit(label, event, payload); });
    auto record = live(label);
    // An unknown window or an outside page gets nothing, and the caller is not told.
    if (!record || !(*record)->app_page) return;
    // Event "saved" with payload {"n":1} becomes {"event":"saved","payload":{"n":1}}, which
    // deliver() in the page parses and matches by event name. Bytes that are not valid UTF-8 are
    // replaced; otherwise dump would throw, and a GVariant string must be valid UTF-8.
    std::string message = Json{{"event", event}, {"payload", payload}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "message", g_variant_new_string(message.c_str()));
    // The null world is the page's own, where the page script put its deliver function. With no
    // callback, a failure in the page goes unnoticed here.
    webkit_web_view_call_async_javascript_function((*record)->view, deliver_event_body, -1,
                                                   g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
}

std::vector<Monitor> GtkBackend::monitors() const { return list_monitors(); }
std::optional<Monitor> GtkBackend::primary_monitor() const { return primary_monitor_of_display(); }

Unit GtkBackend::set_menu(const Menu& menu) {
    // Stored first, so windows opened later pick it up in open_window.
    menu_ = menu;
    std::vector<GtkWindowRecord*> records;
    {
        std::lock_guard lock(windows_mutex_);
        for (auto& [label, record] : windows_) records.push_back(record.get());
    }
    for (GtkWindowRecord* record : records) install_menu(*record);
    return {};
}

// Replaces the bar of one window; menu_ must be set.
void GtkBackend::install_menu(GtkWindowRecord& record) {
    if (record.menu_bar) gtk_widget_destroy(record.menu_bar);
    record.menu_bar = build_menu_bar(*menu_, record);
    gtk_box_pack_start(GTK_BOX(record.box), record.menu_bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(record.box), record.menu_bar, 0);
    // The window may have been shown long ago, so the new bar has to be shown by itself.
    gtk_widget_show_all(record.menu_bar);
}

// The user's base directory, with nothing of the program in it; run() adds the package identifier
// to data_dir() itself.
std::filesystem::path GtkBackend::config_dir() const { return g_get_user_config_dir(); }
std::filesystem::path GtkBackend::data_dir() const { return g_get_user_data_dir(); }
std::filesystem::path GtkBackend::resource_dir() const { return executable_dir(); }

std::vector<std::string> GtkBackend::launch_arguments() const {
    std::vector<std::string> arguments = command_line();
    // Drops the program's own name; the check is needed because erasing from an empty vector is
    // undefined.
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

}  // namespace shell::gtk
