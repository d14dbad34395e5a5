#include "studio/system_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "base/system/os_error.h"

extern char** environ;

namespace vell::studio {

namespace {

struct Spawned {
    pid_t pid;
    int error_output;  // read end of the child's standard error
};

// Starts `program` found on PATH with the arguments as given (no shell, so a path is never
// interpreted); its standard error comes back through a pipe.
std::expected<Spawned, int> spawn(const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::unexpected(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (error != 0) {
        ::close(pipe_ends[0]);
        return std::unexpected(error);
    }
    return Spawned{pid, pipe_ends[0]};
}

// What the child wrote before it ended. Read without waiting for the end of the stream: the
// application it started inherits the same standard error and may keep it open for long.
std::string read_available(int fd) {
    std::string text;
    char buffer[1024];
    ssize_t n;
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

shell::Unit open_with_gio(const Spawned& gio) {
    int status = wait_for(gio.pid);
    std::string complaint = read_available(gio.error_output);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (!complaint.empty()) return shell::fail(complaint);
    return shell::fail("gio open ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status));
}

}  // namespace

shell::Unit open_with_default_application(const std::string& path) {
    auto gio = spawn({"gio", "open", path});
    if (gio) return open_with_gio(*gio);
    if (gio.error() != ENOENT) return shell::fail(os_error_text(gio.error()));
    auto xdg_open = spawn({"xdg-open", path});
    if (!xdg_open) return shell::fail(os_error_text(xdg_open.error()));
    ::close(xdg_open->error_output);
    std::thread([pid = xdg_open->pid] { wait_for(pid); }).detach();
    return {};
}

}  // namespace vell::studio
