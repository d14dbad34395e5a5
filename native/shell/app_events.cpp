#include <cstdio>

#include "app.h"
#include "app_handlers.h"
#include "framework_texts.h"

namespace shell {

Unit AppHandle::start() {
    if (handlers_->setup) {
        auto done = handlers_->setup(*this);
        if (!done) return fail(setup_failure(done.error()));
    }
    on_run_event(RunEvent{RunEventKind::Ready, 0});
    return {};
}

BackendSink AppHandle::make_sink() {
    BackendSink sink;
    sink.ready = [this] { on_ready(); };
    sink.window_event = [this](const std::string& label, const WindowEvent& event) { on_window_event(label, event); };
    sink.menu_event = [this](const std::string& id) {
        if (handlers_->menu_event) handlers_->menu_event(*this, id);
    };
    sink.invoke = [this](Invoke call) { dispatch(std::move(call)); };
    sink.open_url = [this](const std::string& url) {
        if (handlers_->open_url) handlers_->open_url(*this, url);
    };
    sink.run_event = [this](const RunEvent& event) { on_run_event(event); };
    return sink;
}

// A failed set-up is fatal: its text goes to the error stream and the loop ends with 101,
// without run events, as nothing of the program is in a state worth saving.
void AppHandle::on_ready() {
    auto started = start();
    if (started) return;
    std::fprintf(stderr, "%s\n", started.error().c_str());
    fatal_ = true;
    backend_->exit(101);
}

// The program ends when its last window, of whatever kind, is gone.
void AppHandle::on_window_event(const std::string& label, const WindowEvent& event) {
    if (handlers_->window_event) {
        Window window(*this, label);
        handlers_->window_event(window, event);
    }
    if (event.kind == WindowEventKind::Destroyed && !exiting_ && backend_->window_labels().empty()) backend_->exit(0);
}

void AppHandle::on_run_event(const RunEvent& event) {
    if (fatal_) return;
    if (event.kind == RunEventKind::ExitRequested) exiting_ = true;
    for (auto& plugin : handlers_->plugins) plugin->on_run_event(*this, event);
    if (handlers_->run_event) handlers_->run_event(*this, event);
}

}  // namespace shell
