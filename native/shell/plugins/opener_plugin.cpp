/*
 * Opens addresses and shows files for the page through the desktop. Each command reads its
 * arguments and checks them first, the address against the permission scope, the path for being
 * absolute and present, and rejects the call at once if that fails. Only then does a task call the
 * function given in SystemOpener, or the backend when that one is empty, and answer the page
 * through its own copy of the responder.
 */
#include <system_error>

#include "../framework_texts.h"
#include "plugin_call.h"
#include "plugins.h"
#include "url_scope.h"

namespace shell {

namespace {

// The address or file goes to the desktop's handler off the event loop: a handler that takes
// its time to start must not hold up the windows.
class OpenerPlugin final : public Plugin {
public:
    explicit OpenerPlugin(SystemOpener system) : system_(std::move(system)) {}
    std::string name() const override { return "opener"; }

    void handle(AppHandle& app, const std::string& command, Invoke& call) override {
        if (command == "open_url") return open_url(app, command, call);
        if (command == "reveal_item_in_dir") return reveal(app, command, call);
        call.responder.reject(command_not_found(call.command));
    }

private:
    // The tasks copy the function they need from here, so they do not reach back into the plug-in.
    SystemOpener system_;

    void open_url(AppHandle& app, std::string_view command, Invoke& call) {
        auto url = text_argument(call_arguments(call), "url", command);
        if (!url) return call.responder.reject(url.error());
        auto allowed = opener_url_in_scope(app.permissions(), call.command, *url);
        if (!allowed) return call.responder.reject(allowed.error());
        // The address handed on is the one the scope check answered, not the page's text. The
        // backend is held by reference and must outlive the task.
        app.spawn_task([open = system_.open_uri, &backend = app.backend(), uri = *allowed, responder = call.responder] {
            auto opened = open ? open(uri) : backend.open_with_system(uri);
            if (!opened) return responder.reject(opened.error());
            responder.resolve(nullptr);
        });
    }

    // {path}, or {paths} of which the first is shown: the file must exist and be named by an
    // absolute path.
    void reveal(AppHandle& app, std::string_view command, Invoke& call) {
        const Json& arguments = call_arguments(call);
        std::string path;
        // An empty list or a first element that is no string falls through to "path", so the error
        // then speaks of that key.
        if (const Json* paths = member(arguments, "paths"); paths && paths->is_array() && !paths->empty() && (*paths)[0].is_string()) {
            path = (*paths)[0].get<std::string>();
        } else {
            auto given = text_argument(arguments, "path", command);
            if (!given) return call.responder.reject(given.error());
            path = *given;
        }
        std::filesystem::path item(path);
        std::error_code error;
        // A relative path is refused before the disk is asked, so the working directory plays no
        // part. With the error code, a failed lookup counts as missing instead of throwing.
        if (!item.is_absolute() || !std::filesystem::exists(item, error))
            return call.responder.reject("the path does not exist: " + path);
        app.spawn_task([reveal = system_.reveal, &backend = app.backend(), item, responder = call.responder] {
            auto shown = reveal ? reveal(item) : backend.reveal_item(item);
            if (!shown) return responder.reject(shown.error());
            responder.resolve(nullptr);
        });
    }
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin(SystemOpener system) { return std::make_unique<OpenerPlugin>(std::move(system)); }

}  // namespace shell
