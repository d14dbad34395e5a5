#include "core_commands.h"

#include <atomic>
#include <map>
#include <string>

#include "app.h"
#include "core_arguments.h"
#include "path_commands.h"
#include "window_getters.h"

namespace shell {

namespace {

// {value: a whole number, or null to remove the badge}
void set_badge_count(AppHandle& app, Invoke& call) {
    const Json* value = argument(call, "value");
    std::optional<int64_t> count;
    if (value && value->is_number_integer()) count = value->get<int64_t>();
    else if (value && !value->is_null()) return call.responder.reject("invalid args `value` for command `set_badge_count`: expected an integer or null");
    auto done = app.backend().set_badge_count(call.window_label, count);
    if (!done) return call.responder.reject(done.error());
    call.responder.resolve(nullptr);
}

void answer(Invoke& call, Json value) { call.responder.resolve(std::move(value)); }

// Events from a page: `emit` reaches every window, `emit_to` one window by label ({target} is
// the label, or an object carrying it). Listening is kept by the script interface of each
// page, which is where the events are delivered, so `listen` and `unlisten` only acknowledge.
Result<std::string> event_name(const Invoke& call, std::string_view command) {
    const Json* event = argument(call, "event");
    if (!event || !event->is_string() || event->get<std::string>().empty())
        return fail("invalid args `event` for command `" + std::string(command) + "`: expected an event name");
    return event->get<std::string>();
}

Json event_payload(const Invoke& call) {
    const Json* payload = argument(call, "payload");
    return payload ? *payload : Json(nullptr);
}

void emit_event(AppHandle& app, Invoke& call) {
    auto event = event_name(call, "emit");
    if (!event) return call.responder.reject(event.error());
    app.emit_all(*event, event_payload(call));
    call.responder.resolve(nullptr);
}

void emit_event_to(AppHandle& app, Invoke& call) {
    auto event = event_name(call, "emit_to");
    if (!event) return call.responder.reject(event.error());
    const Json* target = argument(call, "target");
    const Json* label = target && target->is_object() && target->contains("label") ? &target->at("label") : target;
    if (!label || !label->is_string())
        return call.responder.reject("invalid args `target` for command `emit_to`: expected a window label");
    app.emit_to(label->get<std::string>(), *event, event_payload(call));
    call.responder.resolve(nullptr);
}

void listen_event(AppHandle&, Invoke& call) {
    static std::atomic<uint64_t> next_id{1};
    auto event = event_name(call, "listen");
    if (!event) return call.responder.reject(event.error());
    call.responder.resolve(next_id++);
}

// The framework's own release, as `plugin:app|framework_version` tells it.
constexpr const char* framework_version = "1.0.0";

const std::map<std::string, CoreCommand, std::less<>>& table() {
    static const std::map<std::string, CoreCommand, std::less<>> commands = [] {
    std::map<std::string, CoreCommand, std::less<>> commands{
        {"plugin:window|set_badge_count", set_badge_count},
        {"plugin:event|emit", emit_event},
        {"plugin:event|emit_to", emit_event_to},
        {"plugin:event|listen", listen_event},
        {"plugin:event|unlisten", [](AppHandle&, Invoke& call) { answer(call, nullptr); }},
        {"plugin:app|version", [](AppHandle& app, Invoke& call) { answer(call, app.config().package.version); }},
        {"plugin:app|name", [](AppHandle& app, Invoke& call) { answer(call, app.config().package.product_name); }},
        {"plugin:app|identifier", [](AppHandle& app, Invoke& call) { answer(call, app.config().package.identifier); }},
        {"plugin:app|framework_version", [](AppHandle&, Invoke& call) { answer(call, framework_version); }},
        // Not installed from a package of a kind the framework made.
        {"plugin:app|bundle_type", [](AppHandle&, Invoke& call) { answer(call, nullptr); }},
        {"plugin:app|supports_multiple_windows", [](AppHandle&, Invoke& call) { answer(call, true); }},
        // The app module's listeners hear only mobile events (the back button), none of which
        // arise on the desktop, so registering one only acknowledges.
        {"plugin:app|register_listener", [](AppHandle&, Invoke& call) { answer(call, nullptr); }},
        {"plugin:app|remove_listener", [](AppHandle&, Invoke& call) { answer(call, nullptr); }},
    };
    add_window_getters(commands);
    add_path_commands(commands);
    return commands;
    }();
    return commands;
}

}  // namespace

const CoreCommand* find_core_command(std::string_view command) {
    auto found = table().find(command);
    return found == table().end() ? nullptr : &found->second;
}

}  // namespace shell
