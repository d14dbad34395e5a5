#pragma once
// Processes the runner control starts: short-lived tools whose output it reads, and the
// long-lived runner child.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"

namespace vell {

struct CommandLine {
    std::string program;  // a name is looked up in the program's own PATH, as the system does
    std::vector<std::string> arguments;
    std::optional<std::string> path_value;  // replaces PATH in the inherited environment
};

struct ProcessOutput {
    std::optional<int> exit_code;  // none when a signal ended it
    bool timed_out = false;        // ended by the time limit of run_captured
    std::string standard_output;
    std::string standard_error;
};

// A started process this program may still stop. Dropping it leaves the process running.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    uint32_t id() const { return static_cast<uint32_t>(pid_); }
    // Asks without waiting; true also when its state cannot be read (it is then forgotten).
    bool has_ended() const;
    void kill() const;            // forcibly, without waiting
    void kill_and_wait() const;   // forcibly, then until it is gone; failures are ignored

private:
    pid_t pid_;
};

// Runs to its end with no input, capturing both output streams. With a time limit, a process
// still running when it passes is killed (and waited for), and the output says so.
// Failure to start: the system error text.
shell::Result<ProcessOutput> run_captured(const CommandLine& command,
                                          std::optional<std::chrono::milliseconds> limit = std::nullopt);

// Runs to its end with the program's own standard streams; answers whether it could start.
shell::Unit run_inheriting(const CommandLine& command);

// Starts without waiting: standard output and error go to the given descriptors, standard
// input is the program's own. Failure to start: the system error text.
shell::Result<ChildProcess> start_child(const CommandLine& command, int output_fd, int error_fd);

}  // namespace vell
