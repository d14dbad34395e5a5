#include "core_commands.h"

#include <map>
#include <string>

#include "app.h"

namespace shell {

namespace {

const Json* argument(const Invoke& call, const char* key) {
    const Json* body = std::get_if<Json>(&call.body);
    if (!body || !body->is_object() || !body->contains(key)) return nullptr;
    return &body->at(key);
}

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

const std::map<std::string, CoreCommand, std::less<>>& table() {
    static const std::map<std::string, CoreCommand, std::less<>> commands{
        {"plugin:window|set_badge_count", set_badge_count},
        {"plugin:app|version", [](AppHandle& app, Invoke& call) { answer(call, app.config().package.version); }},
        {"plugin:app|name", [](AppHandle& app, Invoke& call) { answer(call, app.config().package.product_name); }},
        {"plugin:app|identifier", [](AppHandle& app, Invoke& call) { answer(call, app.config().package.identifier); }},
    };
    return commands;
}

}  // namespace

const CoreCommand* find_core_command(std::string_view command) {
    auto found = table().find(command);
    return found == table().end() ? nullptr : &found->second;
}

}  // namespace shell
