/*
 * Runs queued tasks on worker threads in the order they were queued. One mutex guards both the
 * queue and the running count, and the condition variable wakes workers for new tasks or for a
 * stop.
 */
#include "task_runtime.h"

#include <cstdio>
#include <exception>

namespace shell {

TaskRuntime::TaskRuntime(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i)
        workers_.emplace_back([this](std::stop_token stop) { work(stop); });
}

TaskRuntime::~TaskRuntime() {
    for (auto& worker : workers_) worker.request_stop();
    wake_.notify_all();
    // Clearing joins the threads here, while the queue, mutex and condition variable they use
    // still exist.
    workers_.clear();
}

void TaskRuntime::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

bool TaskRuntime::idle() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && running_ == 0;
}

// A stop request lets the queue drain first, so no call that was started goes unanswered.
void TaskRuntime::work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, stop, [this] { return !queue_.empty(); });
        if (queue_.empty()) return;
        auto task = std::move(queue_.front());
        queue_.pop_front();
        // Counted under the same lock as the pop, so idle() cannot miss a task between queue and
        // run.
        ++running_;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "task failed: %s\n", error.what());
        }
        lock.lock();
        --running_;
    }
}

}  // namespace shell
