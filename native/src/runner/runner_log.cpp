#include "runner/runner_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "runner/home_folder.h"

namespace vell {

std::filesystem::path runner_log_path() { return home_dir() / "Library" / "Logs" / "vell-runner-app.log"; }

std::string log_line(int64_t seconds_since_epoch, std::string_view text) {
    int64_t seconds = seconds_since_epoch < 0 ? 0 : seconds_since_epoch % 86400;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    std::string line(time);
    line += " app: ";
    line += text;
    line += '\n';
    return line;
}

void append_log_line(std::string_view text) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::string line = log_line(std::chrono::duration_cast<std::chrono::seconds>(now).count(), text);
    int fd = ::open(runner_log_path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // One write call, so the line lands whole between the runner child's output.
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace vell
