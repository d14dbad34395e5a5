/*
 * Starts child processes and, depending on the entry point, captures their output, waits for them
 * or hands back a handle. Spawn collects everything one start needs, and redirections must be
 * added before start is called. run_captured then lets drain empty the pipes before wait_for
 * collects the exit status. ChildProcess holds nothing but the process id, which is no longer the
 * child's once its end has been collected.
 */
#include "runner/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "base/system/os_error.h"

extern char** environ;

namespace vell {
namespace {

// The inherited environment, with PATH replaced when the command asks for it.
std::vector<std::string> environment_for(const CommandLine& command) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The inherited entry is left out so that PATH appears once. The comparison includes the
        // "=", so a variable such as "PATH_EXTRA" is kept.
        if (command.path_value && std::strncmp(*entry, "PATH=", 5) == 0) continue;
        entries.emplace_back(*entry);
    }
    if (command.path_value) entries.push_back("PATH=" + *command.path_value);
    return entries;
}

// The pointers lead into the strings themselves, so texts must stay alive and unchanged while they
// are used. The closing null marks the end of the array for the system.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Spawn attributes, file actions and the argument and environment arrays of one start.
class Spawn {
public:
    // The program comes first because a process expects its own name as argument 0.
    explicit Spawn(const CommandLine& command) : arguments_{command.program}, environment_(environment_for(command)) {
        arguments_.insert(arguments_.end(), command.arguments.begin(), command.arguments.end());
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        // The child starts with default signal handling and nothing blocked, whatever this
        // program set for itself (SIGPIPE ignored, for one).
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        // Caught signals return to their default by themselves when a new program is loaded, but
        // an ignored one stays ignored, so SIGPIPE has to be named.
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        // Without these flags the mask and the default set would be stored but not applied.
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~Spawn() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    // A copy would destroy the same spawn objects a second time.
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;

    // The duplicate made in the child does not inherit close-on-exec, so a pipe end opened with
    // O_CLOEXEC still reaches the new program under the number `to`.
    void redirect(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }
    void input_from_nothing() { posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0); }

    shell::Result<pid_t> start() {
        std::vector<char*> argv = pointers_to(arguments_);
        std::vector<char*> envp = pointers_to(environment_);
        pid_t pid;
        // The error number is the return value here; errno is not used.
        int error = posix_spawnp(&pid, argv[0], &actions_, &attributes_, argv.data(), envp.data());
        if (error != 0) return shell::fail(os_error_text(error));
        return pid;
    }

private:
    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Answers none both when a signal ended the child and when waiting failed. An interrupted wait is
// simply repeated.
std::optional<int> wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return std::nullopt;
}

// Reads both pipes to their end together, so a child that fills one while the other is
// being read never blocks. Answers false when the deadline passed first.
bool drain(int output_fd, int error_fd, std::string& output, std::string& error,
           std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::array<pollfd, 2> fds = {pollfd{output_fd, POLLIN, 0}, pollfd{error_fd, POLLIN, 0}};
    std::array<std::string*, 2> sinks = {&output, &error};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        int wait_ms = -1;
        if (deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            // The cap keeps the value within an int. With 90000 ms left, poll waits at most 60000,
            // answers 0, and the next round computes the remaining 30000 or so.
            wait_ms = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 60000));
        }
        int ready = ::poll(fds.data(), fds.size(), wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // poll ignores negative descriptors, which is how a finished pipe drops out. Any event
            // leads to a read, because a hang-up without POLLIN must also be read to find the end.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    return true;
}

}  // namespace

// Once the child has ended, this call also collects it. Later calls then get -1 and still answer
// true, but the system may give the id to another process, so neither kill method may be used
// after a true answer.
bool ChildProcess::has_ended() const {
    int status = 0;
    pid_t answer = ::waitpid(pid_, &status, WNOHANG);
    return answer != 0;  // its id once it ended, -1 when its state cannot be read
}

void ChildProcess::kill() const { ::kill(pid_, SIGKILL); }

void ChildProcess::kill_and_wait() const {
    ::kill(pid_, SIGKILL);
    (void)wait_for(pid_);
}

// O_CLOEXEC keeps the pipe ends out of children started elsewhere in the program; a write end held
// by one of them would keep drain from seeing the end.
shell::Result<ProcessOutput> run_captured(const CommandLine& command, std::optional<std::chrono::milliseconds> limit) {
    int output_pipe[2], error_pipe[2];
    if (::pipe2(output_pipe, O_CLOEXEC) != 0) return shell::fail(os_error_text(errno));
    if (::pipe2(error_pipe, O_CLOEXEC) != 0) {
        // The error is saved first because close may overwrite errno.
        int error = errno;
        ::close(output_pipe[0]), ::close(output_pipe[1]);
        return shell::fail(os_error_text(error));
    }
    Spawn spawn(command);
    spawn.input_from_nothing();
    spawn.redirect(output_pipe[1], 1);
    spawn.redirect(error_pipe[1], 2);
    // This program's own write ends are closed right after the start and before drain, since the
    // pipes would otherwise never reach their end.
    shell::Result<pid_t> pid = spawn.start();
    ::close(output_pipe[1]), ::close(error_pipe[1]);
    ProcessOutput result;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (limit) deadline = std::chrono::steady_clock::now() + *limit;
    if (pid) result.timed_out = !drain(output_pipe[0], error_pipe[0], result.standard_output, result.standard_error, deadline);
    ::close(output_pipe[0]), ::close(error_pipe[0]);
    // The failed start is reported only now, so that the pipes are closed on this path too.
    if (!pid) return shell::fail(std::move(pid.error()));
    // The kill has to precede the wait, which has no limit of its own.
    if (result.timed_out) ::kill(*pid, SIGKILL);
    result.exit_code = wait_for(*pid);
    return result;
}

shell::Unit run_inheriting(const CommandLine& command) {
    Spawn spawn(command);
    TRY(pid_t pid, spawn.start());
    (void)wait_for(pid);
    return {};
}

// Neither descriptor is closed here; both remain the caller's to close.
shell::Result<ChildProcess> start_child(const CommandLine& command, int output_fd, int error_fd) {
    Spawn spawn(command);
    spawn.redirect(output_fd, 1);
    spawn.redirect(error_fd, 2);
    TRY(pid_t pid, spawn.start());
    return ChildProcess(pid);
}

}  // namespace vell
