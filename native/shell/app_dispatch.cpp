#include <exception>

#include "app.h"
#include "app_handlers.h"
#include "core_commands.h"
#include "framework_texts.h"

namespace shell {

namespace {
constexpr std::string_view plugin_prefix = "plugin:";

// An exception out of a handler must not leave the page's promise pending forever.
template <class Body>
void answering_failures(Invoke& call, Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        call.responder.reject(std::string(error.what()));
    }
}
}  // namespace

// Every call passes the permission layer first, whatever answers it.
void AppHandle::dispatch(Invoke call) {
    if (auto refusal = permissions_.check(call.command, call.origin)) return call.responder.reject(*refusal);
    answering_failures(call, [&] {
        if (call.command.starts_with(plugin_prefix)) return dispatch_plugin(call);
        bool handled = handlers_->command && handlers_->command(*this, call);
        if (!handled && !call.responder.answered()) call.responder.reject(command_not_found(call.command));
    });
}

// "plugin:NAME|command": the framework's own modules first, then the plug-in called NAME.
void AppHandle::dispatch_plugin(Invoke& call) {
    if (const CoreCommand* core = find_core_command(call.command)) return (*core)(*this, call);
    std::string_view rest = std::string_view(call.command).substr(plugin_prefix.size());
    std::size_t bar = rest.find('|');
    Plugin* target = bar == std::string_view::npos ? nullptr : plugin(std::string(rest.substr(0, bar)));
    if (!target) return call.responder.reject(command_not_found(call.command));
    target->handle(*this, std::string(rest.substr(bar + 1)), call);
}

}  // namespace shell
