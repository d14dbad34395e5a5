/*
 * Joins a built App to a HeadlessBackend so that a test drives it step by step instead of through
 * run(). The constructor builds and wires both; start() then goes through the app's handle.
 */
#include "headless_app.h"

#include <stdexcept>

namespace shell::testing {

Context test_context() {
    Context context;
    context.config.package = PackageInfo{"Vell", "0.3.48", "test build", "vell-app", {}, "org.vell.test"};
    WindowConfig main;
    main.label = "main";
    main.title = "Vell";
    main.inner_size = {1100, 760};
    main.min_inner_size = LogicalSize{720, 480};
    main.create = false;
    main.drag_drop_enabled = false;
    context.config.windows.push_back(main);
    return context;
}

HeadlessApp::HeadlessApp(Builder& builder, Context context) {
    auto backend = std::make_unique<HeadlessBackend>();
    // Taken before the move below empties the unique_ptr; backend_ does not own what it points to.
    backend_ = backend.get();
    auto built = builder.backend(std::move(backend)).build(std::move(context));
    if (!built) throw std::runtime_error(built.error());
    app_ = std::make_unique<App>(std::move(*built));
    backend_->attach(app_->handle().make_sink());
    backend_->tasks_idle = [this] { return app_->handle().task_runtime_idle(); };
}

Unit HeadlessApp::start() { return app_->handle().start(); }

}  // namespace shell::testing
