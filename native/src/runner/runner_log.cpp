#include "runner/runner_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <chrono>
#include <cstdio>

#include "runner/home_folder.h"
#include "base/text/utf8.h"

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
    keep_log_bounded();
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::string line = log_line(std::chrono::duration_cast<std::chrono::seconds>(now).count(), text);
    int fd = ::open(runner_log_path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // One write call, so the line lands whole between the runner child's output.
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace vell

namespace vell {
namespace {

constexpr std::size_t first_window = 64 * 1024;
constexpr std::size_t last_window = 1024 * 1024;

// Opens the log to read without waiting (a FIFO in its place) and only as a regular file.
int open_log(off_t& size) {
    int fd = ::open(runner_log_path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = info.st_size;
    return fd;
}

bool read_at(int fd, off_t offset, std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

}  // namespace

std::string read_log_end(std::size_t lines) {
    off_t size = 0;
    int fd = open_log(size);
    if (fd < 0) return {};
    std::string end;
    for (std::size_t window = first_window;; window *= 4) {
        const std::size_t length = std::min<std::size_t>(window, static_cast<std::size_t>(size));
        const off_t offset = size - static_cast<off_t>(length);
        end.assign(length, '\0');
        if (!read_at(fd, offset, end)) {
            end.clear();
            break;
        }
        // Counting the line feeds of the window: one more than the lines wanted covers a last
        // line without its own line feed and the cut line at the window's start.
        if (offset == 0 || window >= last_window || static_cast<std::size_t>(std::count(end.begin(), end.end(), '\n')) > lines) {
            if (offset > 0) {
                std::size_t cut = end.find('\n');
                end.erase(0, cut == std::string::npos ? end.size() : cut + 1);
            }
            break;
        }
    }
    ::close(fd);
    if (!is_valid_utf8(end)) return {};
    return end;
}

void keep_log_bounded() {
    off_t size = 0;
    int fd = open_log(size);
    if (fd < 0) return;
    ::close(fd);
    if (static_cast<std::size_t>(size) <= runner_log_limit) return;
    std::filesystem::path rotated = runner_log_path();
    rotated += ".1";
    std::error_code failed;
    // Copied and then emptied in place (not renamed): the runner child keeps its descriptor,
    // opened for appending, and its next line lands at the start of the emptied file.
    std::filesystem::copy_file(runner_log_path(), rotated, std::filesystem::copy_options::overwrite_existing, failed);
    if (!failed) (void)::truncate(runner_log_path().c_str(), 0);
}

}  // namespace vell
