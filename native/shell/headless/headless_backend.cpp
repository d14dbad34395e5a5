/*
 * Plays the part of a desktop with plain records: window calls read or change entries in a map,
 * and events go out through the sink given by attach() or run(). Work posted from any thread waits
 * in a queue until run_posted() drains it, called by run(), by call() or by the test itself. Only
 * that queue has a lock, so the rest of the state belongs to the thread driving the backend.
 */
#include "headless_backend.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "../window_url.h"

namespace shell {

namespace {
// Each backend gets folders of its own, so tests that write settings never meet.
std::filesystem::path fresh_root() {
    // The process id separates test programs running at once, the counter separates backends
    // within one: process 4242 gets vell-headless-4242-0, then vell-headless-4242-1. Only the path
    // is made here, not the folder.
    static std::atomic<int> counter = 0;
    return std::filesystem::temp_directory_path() /
           ("vell-headless-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

std::string not_found(const std::string& label) { return "window `" + label + "` not found"; }
}  // namespace

HeadlessBackend::HeadlessBackend() {
    std::filesystem::path root = fresh_root();
    config_root_ = root / "config";
    data_root_ = root / "data";
    resource_root_ = root / "resources";
    monitors_.push_back(Monitor{"headless-1", {0, 0}, {1920, 1080}, 1.0});
}

HeadlessWindow* HeadlessBackend::record(const std::string& label) {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : &found->second;
}

// The pointer leads into the map itself. Adding or removing other windows leaves it valid; closing
// this one does not.
Result<HeadlessWindow*> HeadlessBackend::live(const std::string& label) {
    if (HeadlessWindow* window = record(label)) return window;
    return fail(not_found(label));
}

Result<const HeadlessWindow*> HeadlessBackend::live(const std::string& label) const {
    auto found = windows_.find(label);
    if (found == windows_.end()) return fail(not_found(label));
    return &found->second;
}

// A label that matches no window takes the focus from all of them, so callers make sure the window
// exists first.
void HeadlessBackend::focus_only(const std::string& label) {
    for (auto& [other, window] : windows_) window.focused = other == label;
}

std::size_t HeadlessBackend::run_posted() {
    std::deque<std::function<void()>> batch;
    {
        // The lock covers only the swap. Tasks run without it, so they can post more without
        // deadlock; those land in the emptied queue and wait for the next call. With two tasks
        // queued, the first posting a third, this answers 2.
        std::lock_guard lock(posted_mutex_);
        batch.swap(posted_);
    }
    for (auto& task : batch) task();
    return batch.size();
}

// Only tells the application: the window's record stays as it was, so a test sending Focused sets
// the record's flag itself if it matters.
void HeadlessBackend::send_window_event(const std::string& label, const WindowEvent& event) {
    if (sink_.window_event) sink_.window_event(label, event);
}

void HeadlessBackend::send_menu_event(const std::string& id) {
    if (sink_.menu_event) sink_.menu_event(id);
}

void HeadlessBackend::send_open_url(const std::string& url) {
    if (sink_.open_url) sink_.open_url(url);
}

// Runs the loop's work until the call is answered and nothing is left to do: posted tasks,
// then task-run-time work, which may post more.
std::pair<bool, Json> HeadlessBackend::call(const std::string& label, const std::string& command, InvokeBody body,
                                            const std::string& origin) {
    // The label is not checked against the window records, so a command can be called for a window
    // that was never created.
    if (!sink_.invoke) return {false, "no application is attached to the headless backend"};
    // Shared with the responder, so an answer that comes after the deadline still has somewhere to
    // be written once this call has returned.
    auto answer = std::make_shared<std::pair<std::atomic<bool>, std::pair<bool, Json>>>();
    auto answer_mutex = std::make_shared<std::mutex>();
    Responder responder([answer, answer_mutex](bool ok, Json value) {
        std::lock_guard lock(*answer_mutex);
        answer->second = {ok, std::move(value)};
        answer->first = true;
    });
    sink_.invoke(Invoke{command, std::move(body), label, origin, responder});
    // The deadline is looked at only between rounds; a posted task that blocks is not cut short by
    // it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::size_t ran = run_posted();
        bool settled = !tasks_idle || tasks_idle();
        // The queue is drained once more after the idle check, because task work may have posted
        // something between the first drain and that check. If this second drain runs anything,
        // the loop goes round again, since those tasks may have started new work.
        if (answer->first && ran == 0 && settled && run_posted() == 0) {
            std::lock_guard lock(*answer_mutex);
            return answer->second;
        }
        if (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {false, "no answer to " + command + " within 30 seconds"};
}

int HeadlessBackend::finish() {
    // exit_sent_ keeps a later finish() from sending Exit again; it then just answers the same
    // code.
    if (!exit_sent_ && sink_.run_event) sink_.run_event(RunEvent{RunEventKind::Exit, exit_code_});
    exit_sent_ = true;
    return exit_code_;
}

int HeadlessBackend::run(const Context&, BackendSink sink) {
    sink_ = std::move(sink);
    if (sink_.ready) sink_.ready();
    // The flag is read between batches, so tasks queued behind the one that asks for exit still
    // run, while tasks posted during that last batch do not.
    while (!exit_requested_)
        if (run_posted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return finish();
}

void HeadlessBackend::post(std::function<void()> task) {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(task));
}

void HeadlessBackend::exit(int code) {
    // The first request wins: exit(3) followed by exit(0) leaves 3. The flag is set before the
    // event goes out, so a handler that calls exit() again returns here.
    if (exit_requested_) return;
    exit_requested_ = true;
    exit_code_ = code;
    if (sink_.run_event) sink_.run_event(RunEvent{RunEventKind::ExitRequested, code});
}

Unit HeadlessBackend::create_window(const WindowConfig& config) {
    // Asked before the duplicate check, and not cleared after use: the hook stays in force until
    // the test resets it.
    if (fail_next_create) TRY_VOID(fail_next_create(config));
    if (windows_.contains(config.label)) return fail("a window with the label `" + config.label + "` already exists");
    HeadlessWindow window;
    window.config = config;
    window.visible = config.visible;
    window.url = resolve_window_url(config.url);
    window.title = config.title;
    // No scale factor is applied, which agrees with the record's default of 1.0: a configured 1100
    // by 760 is stored as 1100 by 760 physical pixels.
    window.inner_size = {static_cast<uint32_t>(config.inner_size.width), static_cast<uint32_t>(config.inner_size.height)};
    if (config.position) window.outer_position = {static_cast<int32_t>(config.position->x), static_cast<int32_t>(config.position->y)};
    windows_.emplace(config.label, std::move(window));
    // The map sorts by label, while order_ keeps the order of creation for window_labels(). Both
    // must change together, here and in close().
    order_.push_back(config.label);
    // Must follow the emplace, since focus_only() reaches only windows already in the map.
    if (config.focused) focus_only(config.label);
    return {};
}

std::vector<std::string> HeadlessBackend::window_labels() const { return order_; }
bool HeadlessBackend::has_window(const std::string& label) const { return windows_.contains(label); }

Result<bool> HeadlessBackend::is_focused(const std::string& label) const {
    TRY(auto window, live(label));
    return window->focused;
}

Result<bool> HeadlessBackend::is_minimized(const std::string& label) const {
    TRY(auto window, live(label));
    return window->minimized;
}

Result<bool> HeadlessBackend::is_visible(const std::string& label) const {
    TRY(auto window, live(label));
    return window->visible;
}

Result<double> HeadlessBackend::scale_factor(const std::string& label) const {
    TRY(auto window, live(label));
    return window->scale_factor;
}

Result<PhysicalPosition> HeadlessBackend::outer_position(const std::string& label) const {
    TRY(auto window, live(label));
    return window->outer_position;
}

Result<PhysicalSize> HeadlessBackend::inner_size(const std::string& label) const {
    TRY(auto window, live(label));
    return window->inner_size;
}

Result<std::string> HeadlessBackend::url(const std::string& label) const {
    TRY(auto window, live(label));
    return window->url;
}

Result<std::string> HeadlessBackend::title(const std::string& label) const {
    TRY(auto window, live(label));
    return window->title;
}

Unit HeadlessBackend::navigate(const std::string& label, const std::string& url) {
    TRY(auto window, live(label));
    window->url = resolve_window_url(url);
    return {};
}

Result<bool> HeadlessBackend::is_maximized(const std::string& label) const {
    TRY(auto window, live(label));
    return window->maximized;
}

Result<bool> HeadlessBackend::is_fullscreen(const std::string& label) const {
    TRY(auto window, live(label));
    return window->fullscreen;
}

Unit HeadlessBackend::toggle_maximize(const std::string& label) {
    TRY(auto window, live(label));
    window->maximized = !window->maximized;
    return {};
}

Result<PhysicalPosition> HeadlessBackend::cursor_position() const { return cursor_; }

Unit HeadlessBackend::unminimize(const std::string& label) {
    TRY(auto window, live(label));
    window->minimized = false;
    return {};
}

Unit HeadlessBackend::show(const std::string& label) {
    TRY(auto window, live(label));
    window->visible = true;
    return {};
}

Unit HeadlessBackend::set_focus(const std::string& label) {
    // Without this check an unknown label would clear the focus of every window.
    TRY_VOID(live(label));
    focus_only(label);
    return {};
}

Unit HeadlessBackend::set_title(const std::string& label, const std::string& title) {
    TRY(auto window, live(label));
    window->title = title;
    return {};
}

// As on the desktop: the close request is reported, then the window goes, then Destroyed.
Unit HeadlessBackend::close(const std::string& label) {
    TRY_VOID(live(label));
    // The record is still there for handlers of CloseRequested, and gone from both map and order
    // by the time Destroyed is sent.
    send_window_event(label, WindowEvent{WindowEventKind::CloseRequested});
    windows_.erase(label);
    std::erase(order_, label);
    send_window_event(label, WindowEvent{WindowEventKind::Destroyed});
    return {};
}

Unit HeadlessBackend::set_badge_count(const std::string& label, std::optional<int64_t> count) {
    TRY(auto window, live(label));
    window->badge = count;
    return {};
}

void HeadlessBackend::emit(const std::string& label, const std::string& event, const Json& payload) {
    // Kept even when no window has this label.
    emitted_.push_back(EmittedEvent{label, event, payload});
}

std::vector<Monitor> HeadlessBackend::monitors() const { return monitors_; }

std::optional<Monitor> HeadlessBackend::primary_monitor() const {
    // The first entry counts as primary, so a test changes it by reordering the list, and emptying
    // the list gives no primary monitor.
    if (monitors_.empty()) return std::nullopt;
    return monitors_.front();
}

Unit HeadlessBackend::set_menu(const Menu& menu) {
    menu_ = menu;
    return {};
}

std::filesystem::path HeadlessBackend::config_dir() const { return config_root_; }
std::filesystem::path HeadlessBackend::data_dir() const { return data_root_; }
std::filesystem::path HeadlessBackend::resource_dir() const { return resource_root_; }
std::vector<std::string> HeadlessBackend::launch_arguments() const { return arguments_; }

}  // namespace shell
