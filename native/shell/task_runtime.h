#pragma once
// The task run time: a few worker threads for commands that may wait on the network or on
// files without holding the event loop.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace shell {

class TaskRuntime {
public:
    explicit TaskRuntime(unsigned workers);
    ~TaskRuntime();  // finishes queued tasks, then joins
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    void spawn(std::function<void()> task);
    // Whether no task is queued or running; tests use it to know when work has settled.
    bool idle() const;

private:
    void work(std::stop_token stop);

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::function<void()>> queue_;
    unsigned running_ = 0;
    std::vector<std::jthread> workers_;
};

}  // namespace shell
