#include "settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <optional>
#include <system_error>

namespace shell {
namespace {

std::unexpected<SettingsFileProblem> problem(const std::filesystem::path&, const std::string& why) {
    return std::unexpected(SettingsFileProblem{false, why});
}

std::unexpected<SettingsFileProblem> system_problem(const std::filesystem::path& path, int error) {
    return problem(path, std::string(std::strerror(error)));
}

// The process id in a name of the form "<file name>.<pid>.tmp"; none for any other name.
std::optional<pid_t> saving_process(const std::string& name, const std::string& file_name) {
    const std::string prefix = file_name + ".";
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return std::nullopt;
    const char* first = name.data() + prefix.size();
    const char* end = name.data() + name.size() - 4;
    pid_t pid = 0;
    auto [stop, error] = std::from_chars(first, end, pid);
    if (error != std::errc{} || stop != end || first == end || *first == '0' || pid <= 0) return std::nullopt;
    return pid;
}

bool process_is_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void remove_stale_temporary_files(const std::filesystem::path& path) {
    const std::string file_name = path.filename().string();
    std::error_code failed;
    // Stepped with error codes: a folder that cannot be read must not throw out of the start.
    for (std::filesystem::directory_iterator entry(path.parent_path(), failed), end; !failed && entry != end;
         entry.increment(failed)) {
        auto pid = saving_process(entry->path().filename().string(), file_name);
        // A live process (this one, or another writer in the middle of a save) keeps its file.
        if (!pid || !process_is_gone(*pid)) continue;
        std::error_code ignored;
        if (entry->is_symlink(ignored) || entry->is_regular_file(ignored)) std::filesystem::remove(entry->path(), ignored);
    }
}

std::string size_text(std::size_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::expected<std::string, SettingsFileProblem> read_settings_file(const std::filesystem::path& path, std::size_t most) {
    // Without O_NONBLOCK the open itself waits for a writer when the name is a FIFO.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return std::unexpected(SettingsFileProblem{true, "no such file"});
        return system_problem(path, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        return system_problem(path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return problem(path, "not a regular file");
    }
    if (static_cast<std::size_t>(info.st_size) > most) {
        ::close(fd);
        return problem(path, "larger than " + size_text(most));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            return system_problem(path, error);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // The file may grow while it is read.
        if (bytes.size() > most) {
            ::close(fd);
            return problem(path, "larger than " + size_text(most));
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace shell
