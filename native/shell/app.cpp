#include "app.h"
#include "app_handlers.h"

namespace shell {

// A restart starts the new process only once the loop has ended and the run-event handler
// has seen Exit, so the layout is saved and the runner child is gone first.
int App::run(RunEventHandler on_run_event) {
    handle_->handlers().run_event = std::move(on_run_event);
    int code = handle_->backend().run(handle_->context(), handle_->make_sink());
    if (handle_->restart_requested()) handle_->backend().relaunch();
    return code;
}

}  // namespace shell
