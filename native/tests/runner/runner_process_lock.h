#pragma once
// The process search sees every runner on the machine, so tests that start runners (ours or
// the script's own tests) take turns, also across the test processes CTest runs at once.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vell::testing {

class RunnerProcessLock {
public:
    RunnerProcessLock() : fd_(::open("/tmp/vell-runner-process-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~RunnerProcessLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    RunnerProcessLock(const RunnerProcessLock&) = delete;
    RunnerProcessLock& operator=(const RunnerProcessLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace vell::testing
