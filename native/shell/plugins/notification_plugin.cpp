#include <set>

#include "../framework_texts.h"
#include "plugin_call.h"
#include "plugins.h"

namespace shell {

namespace {

// The desktop asks no permission of its own, so it is granted here from the start.
constexpr const char* granted = "granted";

// The commands of the notification plug-in that only mobile systems carry out.
const std::set<std::string, std::less<>> mobile_only{
    "batch", "cancel", "create_channel", "delete_channel", "get_active", "get_pending", "list_channels",
    "register_action_types", "register_listener", "remove_active", "remove_listener",
};

// {title, body} directly or inside {options}, as the plug-in's script wrapper sends them.
Result<std::pair<std::string, std::string>> notification_of(const Invoke& call, std::string_view command) {
    const Json& arguments = call_arguments(call);
    const Json* options = member(arguments, "options");
    const Json& source = options && options->is_object() ? *options : arguments;
    TRY(std::string title, text_argument(source, "title", command));
    const Json* body = member(source, "body");
    if (body && !body->is_string()) return fail(invalid_args("body", command, "invalid type: expected a string"));
    return std::pair{title, body ? body->get<std::string>() : std::string()};
}

class NotificationPlugin final : public Plugin {
public:
    explicit NotificationPlugin(NotificationSender send) : send_(std::move(send)) {}
    std::string name() const override { return "notification"; }

    void handle(AppHandle& app, const std::string& command, Invoke& call) override {
        if (command == "is_permission_granted") return call.responder.resolve(true);
        if (command == "request_permission" || command == "permission_state") return call.responder.resolve(granted);
        if (command == "check_permissions") return call.responder.resolve(Json{{"display", granted}});
        if (command == "notify" || command == "show") return send(app, command, call);
        if (mobile_only.contains(command))
            return call.responder.reject("the notification command " + command + " is not available on this platform");
        call.responder.reject(command_not_found(call.command));
    }

private:
    NotificationSender send_;

    // The session bus is asked off the event loop; a slow or absent service holds up nothing.
    void send(AppHandle& app, std::string_view command, Invoke& call) {
        auto notification = notification_of(call, command);
        if (!notification) return call.responder.reject(notification.error());
        app.spawn_task([send = send_, &backend = app.backend(), name = app.config().package.product_name,
                        notification = *notification, responder = call.responder] {
            auto sent = send ? send(name, notification.first, notification.second)
                             : backend.notify(name, notification.first, notification.second);
            if (!sent) return responder.reject(sent.error());
            responder.resolve(nullptr);
        });
    }
};

}  // namespace

std::unique_ptr<Plugin> make_notification_plugin(NotificationSender send) {
    return std::make_unique<NotificationPlugin>(std::move(send));
}

}  // namespace shell
