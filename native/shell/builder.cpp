/*
 * Collects what the program registers and turns it into one running application object. The
 * chained setters only store into a private parts record; nothing is checked or started until
 * build, which refuses duplicates, creates the handle around the backend and context, registers
 * the states, hands over the handlers and then sets up the plug-ins. The setup hook is merely
 * stored there, not called.
 */
#include "app.h"
#include "app_handlers.h"

namespace shell {

struct Builder::Parts {
    std::vector<std::unique_ptr<Plugin>> plugins;
    std::vector<std::pair<std::type_index, std::any>> states;
    CommandHandler command;
    WindowEventHandler window_event;
    SetupHook setup;
    std::unique_ptr<Backend> backend;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
// Defined here because destroying or moving the owning pointer needs the complete Parts type. A
// moved-from builder holds no parts, so its setters must not be called.
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    parts_->plugins.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::manage_erased(std::type_index type, std::any state) {
    parts_->states.emplace_back(type, std::move(state));
    return *this;
}

// Plug-ins and states accumulate over calls, but a second handler, hook or backend replaces the
// first.
Builder& Builder::invoke_handler(CommandHandler handler) {
    parts_->command = std::move(handler);
    return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler) {
    parts_->window_event = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    parts_->setup = std::move(hook);
    return *this;
}

Builder& Builder::backend(std::unique_ptr<Backend> backend) {
    parts_->backend = std::move(backend);
    return *this;
}

namespace {
// Compares each pair once: states by type, plug-ins by name. Two states of the same type clash
// even when their values differ.
Unit check_unique(const std::vector<std::pair<std::type_index, std::any>>& states,
                  const std::vector<std::unique_ptr<Plugin>>& plugins) {
    for (std::size_t i = 0; i < states.size(); ++i)
        for (std::size_t j = i + 1; j < states.size(); ++j)
            if (states[i].first == states[j].first)
                return fail(std::string("state ") + states[i].first.name() + " is managed twice");
    for (std::size_t i = 0; i < plugins.size(); ++i)
        for (std::size_t j = i + 1; j < plugins.size(); ++j)
            if (plugins[i]->name() == plugins[j]->name())
                return fail("plugin " + plugins[i]->name() + " is registered twice");
    return {};
}
}  // namespace

// The builder is spent afterwards: its parts move into the application handle.
Result<App> Builder::build(Context context) {
    if (!parts_->backend) return fail("no backend was given to the application builder");
    TRY_VOID(check_unique(parts_->states, parts_->plugins));
    // From here the stored backend is null, so a second build stops at the check above.
    auto handle = std::make_unique<AppHandle>(std::move(parts_->backend), std::move(context));
    for (auto& [type, state] : parts_->states) handle->manage_any(type, std::move(state));
    AppHandle::Handlers& handlers = handle->handlers();
    handlers.command = std::move(parts_->command);
    handlers.window_event = std::move(parts_->window_event);
    handlers.setup = std::move(parts_->setup);
    handlers.plugins = std::move(parts_->plugins);
    // States and handlers are already in place, so a plug-in's setup can rely on them. Setup
    // follows registration order, and the first failure drops the whole handle.
    for (auto& plugin : handlers.plugins) {
        auto ready = plugin->setup(*handle);
        if (!ready) return fail("plugin " + plugin->name() + " failed to initialize: " + ready.error());
    }
    return App(std::move(handle));
}

}  // namespace shell
