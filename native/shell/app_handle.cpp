/*
 * Carries out the application handle's requests by forwarding window, menu, path and exit calls to
 * the backend, and keeps callbacks, plug-ins and task workers in `Handlers`. Windows are looked up
 * by label in the backend each time, so no second list can go stale. Callbacks stored here are
 * read when the sink made by `make_sink()` reports an event, so they may be set after the sink
 * exists.
 */
#include "app.h"
#include "app_handlers.h"
#include "origin.h"

namespace shell {

// `permissions_` must read `context_`, not the parameter, which has been moved from by then; this
// relies on `context_` being declared before it.
AppHandle::AppHandle(std::unique_ptr<Backend> backend, Context context)
    : backend_(std::move(backend)),
      context_(std::move(context)),
      permissions_(context_.grants, std::string(app_origin)),
      handlers_(std::make_unique<Handlers>()) {}

// The task run time goes first (it is the last member), so no task outlives what it uses.
AppHandle::~AppHandle() = default;

std::optional<Window> AppHandle::get_window(const std::string& label) {
    if (!backend_->has_window(label)) return std::nullopt;
    return Window(*this, label);
}

std::vector<Window> AppHandle::windows() {
    std::vector<Window> live;
    for (const std::string& label : backend_->window_labels()) live.emplace_back(*this, label);
    return live;
}

// Both label checks come before the backend is asked, so a refused call creates nothing. A backend
// failure is passed on as it is.
Result<Window> AppHandle::build_window(const WindowConfig& config) {
    if (config.label.empty()) return fail("a window needs a label");
    if (backend_->has_window(config.label)) return fail("a window with the label `" + config.label + "` already exists");
    TRY_VOID(backend_->create_window(config));
    return Window(*this, config.label);
}

// The pointer leads into the handle's own configuration, so it must not outlive the handle; null
// means no such label, and the first of two equal labels wins.
const WindowConfig* AppHandle::window_template(const std::string& label) const {
    for (const WindowConfig& window : context_.config.windows)
        if (window.label == label) return &window;
    return nullptr;
}

std::vector<Monitor> AppHandle::monitors() const { return backend_->monitors(); }
std::optional<Monitor> AppHandle::primary_monitor() const { return backend_->primary_monitor(); }

// An event for a window that is gone is dropped silently.
void AppHandle::emit_to(const std::string& label, const std::string& event, const Json& payload) {
    if (backend_->has_window(label)) backend_->emit(label, event, payload);
}

void AppHandle::emit_all(const std::string& event, const Json& payload) {
    for (const std::string& label : backend_->window_labels()) backend_->emit(label, event, payload);
}

void AppHandle::run_on_main_thread(std::function<void()> task) { backend_->post(std::move(task)); }
void AppHandle::spawn_task(std::function<void()> task) { handlers_->tasks.spawn(std::move(task)); }
void AppHandle::spawn_in_lane(std::string_view lane, std::function<void()> task) {
    // The lock spans lookup and creation, so two threads naming a new lane at once share one
    // worker instead of making two.
    std::lock_guard lock(handlers_->lanes_mutex);
    auto found = handlers_->lanes.find(lane);
    if (found == handlers_->lanes.end())
        found = handlers_->lanes.emplace(std::string(lane), std::make_unique<TaskRuntime>(1)).first;
    found->second->spawn(std::move(task));
}

// The answer holds only for the moment of asking, as new work may be spawned right after.
bool AppHandle::task_runtime_idle() const {
    if (!handlers_->tasks.idle()) return false;
    std::lock_guard lock(handlers_->lanes_mutex);
    for (const auto& [name, lane] : handlers_->lanes)
        if (!lane->idle()) return false;
    return true;
}

// One wrong item refuses the whole menu before the backend sees it; an empty menu passes.
Unit AppHandle::set_menu(const Menu& menu) {
    for (const MenuItem& item : menu.items)
        if (item.kind != MenuItem::Kind::Submenu) return fail("the items of an application menu must be submenus");
    return backend_->set_menu(menu);
}

void AppHandle::on_menu_event(MenuEventHandler handler) { handlers_->menu_event = std::move(handler); }
void AppHandle::on_open_url(OpenUrlHandler handler) { handlers_->open_url = std::move(handler); }

// Options start with "-" (the driver's "--automation", for one); everything else on the
// command line is a link the system handed over.
std::vector<std::string> AppHandle::launch_urls() const {
    std::vector<std::string> urls;
    for (const std::string& argument : backend_->launch_arguments())
        if (!argument.empty() && !argument.starts_with('-')) urls.push_back(argument);
    return urls;
}

Result<std::filesystem::path> AppHandle::app_config_dir() const {
    // Appending an empty identifier would name the directory shared by all applications.
    if (context_.config.package.identifier.empty()) return fail("the application has no identifier");
    return backend_->config_dir() / context_.config.package.identifier;
}

Result<std::filesystem::path> AppHandle::app_data_dir() const {
    if (context_.config.package.identifier.empty()) return fail("the application has no identifier");
    return backend_->data_dir() / context_.config.package.identifier;
}

Result<std::filesystem::path> AppHandle::resource_dir() const { return backend_->resource_dir(); }

void AppHandle::exit(int code) { backend_->exit(code); }

void AppHandle::restart() {
    // Set before the exit request, because `App::run` reads the flag once the loop ends, which
    // another thread could reach first.
    restart_requested_ = true;
    backend_->exit(0);
}

Plugin* AppHandle::plugin(const std::string& name) {
    for (auto& plugin : handlers_->plugins)
        if (plugin->name() == name) return plugin.get();
    return nullptr;
}

}  // namespace shell
