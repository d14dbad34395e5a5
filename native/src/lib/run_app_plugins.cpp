/*
 * Supplies a plug-in object that carries a given name and rejects whatever call reaches it.
 */
#include "lib/run_app_plugins.h"

#include "shell/framework_texts.h"

namespace vell {

namespace {

class CommandlessPlugin final : public shell::Plugin {
public:
    explicit CommandlessPlugin(std::string name) : name_(std::move(name)) {}
    std::string name() const override { return name_; }
    void handle(shell::AppHandle&, const std::string&, shell::Invoke& call) override {
        // The rejection settles the call at once; without it the page would wait for an answer
        // that never comes.
        call.responder.reject(shell::command_not_found(call.command));
    }

private:
    std::string name_;
};

}  // namespace

std::unique_ptr<shell::Plugin> commandless_plugin(std::string name) {
    return std::make_unique<CommandlessPlugin>(std::move(name));
}

}  // namespace vell
