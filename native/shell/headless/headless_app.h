#pragma once
// A whole application on the headless backend, for unit tests of the program's modules:
//
//   shell::testing::HeadlessApp app(shell::Builder().manage(state).invoke_handler(dispatch));
//   ASSERT_TRUE(app.start());                       // the set-up hook, then Ready
//   auto [ok, value] = app.call("vell-1", "window_open", shell::Json{{"thread", nullptr}});
#include <memory>

#include "../app.h"
#include "headless_backend.h"

namespace shell::testing {

// A context with the program's identity and no grants, enough for most tests.
Context test_context();

class HeadlessApp {
public:
    // Throws std::runtime_error when the builder refuses to build (a test set-up fault).
    explicit HeadlessApp(Builder& builder, Context context = test_context());
    explicit HeadlessApp(Builder&& builder, Context context = test_context()) : HeadlessApp(builder, std::move(context)) {}
    HeadlessApp() : HeadlessApp(Builder()) {}

    AppHandle& app() { return app_->handle(); }
    HeadlessBackend& backend() { return *backend_; }

    Unit start();  // runs the set-up hook and sends Ready, as the loop's start would
    std::pair<bool, Json> call(const std::string& label, const std::string& command, InvokeBody body = Json::object(),
                               const std::string& origin = "vell-app://localhost") {
        return backend_->call(label, command, std::move(body), origin);
    }
    int finish() { return backend_->finish(); }  // sends Exit, answers the exit code

private:
    HeadlessBackend* backend_;
    std::unique_ptr<App> app_;
};

}  // namespace shell::testing
