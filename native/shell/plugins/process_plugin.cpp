#include "../framework_texts.h"
#include "plugin_call.h"
#include "plugins.h"

namespace shell {

namespace {

// The loop ends as for any other exit: the run-event handler saves the layout and ends the
// runner child first, and a restart starts the program again only after that.
class ProcessPlugin final : public Plugin {
public:
    std::string name() const override { return "process"; }

    void handle(AppHandle& app, const std::string& command, Invoke& call) override {
        if (command == "exit") {
            const Json* code = member(call_arguments(call), "code");
            if (code && !code->is_number_integer())
                return call.responder.reject(invalid_args("code", command, "invalid type: expected an integer"));
            call.responder.resolve(nullptr);
            return app.exit(code ? code->get<int>() : 0);
        }
        // The page's promise stays open: the process it belongs to is replaced.
        if (command == "restart") return app.restart();
        call.responder.reject(command_not_found(call.command));
    }
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace shell
