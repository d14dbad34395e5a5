#include "windows/layout_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "shell/settings_file.h"
#include "windows/layout_form.h"

namespace vell {
namespace {

shell::Unit os_failure(const std::string& what) { return shell::fail(what + ": " + std::strerror(errno)); }

shell::Unit write_all(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_failure("write");
        written += static_cast<std::size_t>(n);
    }
    return {};
}

// The temporary file of a save by process `pid`; see replace_file.
std::filesystem::path temporary_for(const std::filesystem::path& path, pid_t pid) {
    std::filesystem::path temporary = path;
    temporary += "." + std::to_string(pid) + ".tmp";
    return temporary;
}

}  // namespace

std::optional<std::filesystem::path> layout_path(shell::AppHandle& app) {
    auto folder = app.app_config_dir();
    if (!folder) return std::nullopt;
    return *folder / "windows.json";
}

shell::Unit replace_file(const std::filesystem::path& path, const std::string& text) {
    // A second instance of the program may save at the same moment; its temporary file must
    // not be this one.
    const std::filesystem::path temporary = temporary_for(path, ::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return os_failure("create " + temporary.string());
    // The replacement keeps the permissions the file had, as a rewrite in place would.
    struct stat previous {};
    if (::stat(path.c_str(), &previous) == 0) (void)::fchmod(fd, previous.st_mode & 07777);
    // No fsync: saves happen on the event loop at every focus change, and a layout lost to a power
    // cut only costs the window positions.
    shell::Unit written = write_all(fd, text);
    if (::close(fd) != 0 && written) written = os_failure("close");
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = os_failure("rename");
    if (!written) ::unlink(temporary.c_str());
    return written;
}

void save_layout(shell::AppHandle& app, const Layout& layout) {
    auto path = layout_path(app);
    if (!path) return;
    std::error_code ignored;
    std::filesystem::create_directories(path->parent_path(), ignored);
    (void)replace_file(*path, layout_text(layout));
}

Layout read_layout_file(shell::AppHandle& app) {
    auto path = layout_path(app);
    if (!path) return {};
    auto bytes = shell::read_settings_file(*path, layout_size_limit);
    if (!bytes) {
        // Anything in its place (a folder, a FIFO, a device, a huge file) starts the program
        // as a first start would; the next save puts a layout there again.
        if (!bytes.error().missing) std::fprintf(stderr, "%s: %s; the windows open as at a first start\n", path->c_str(),
                         bytes.error().why.c_str());
        return {};
    }
    return parse_layout(*bytes).value_or(Layout{});
}

void remove_stale_saves(shell::AppHandle& app) {
    if (auto path = layout_path(app)) shell::remove_stale_temporary_files(*path);
}

}  // namespace vell
