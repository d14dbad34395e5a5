#include "runner/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/system/os_error.h"

namespace vell {
namespace {

shell::Unit failure() { return shell::fail(os_error_text(errno)); }

shell::Unit write_all(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure();
        written += static_cast<std::size_t>(n);
    }
    return {};
}

int open_temporary(const std::filesystem::path& temporary) {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(temporary.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST) {  // left by an earlier process with the same id
        ::unlink(temporary.c_str());
        fd = ::open(temporary.c_str(), flags, 0600);
    }
    return fd;
}

// So that the rename itself survives a power loss; a failure here loses nothing.
void flush_folder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

shell::Unit make_private_folder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        struct stat info;
        if (::stat(at.c_str(), &info) == 0) break;
        if (errno != ENOENT) return failure();
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return failure();
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) return failure();
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return failure();
    }
    // Best effort for a folder made earlier by someone else: the file itself is private anyway.
    if ((info.st_mode & 07777) != 0700) (void)::chmod(folder.c_str(), 0700);
    return {};
}

shell::Unit replace_private_file(const std::filesystem::path& path, const std::string& text) {
    // Named by process so that a second instance of the program, or the runner script, never
    // writes into this one's temporary file.
    std::filesystem::path temporary = path;
    temporary += "." + std::to_string(::getpid()) + ".tmp";
    int fd = open_temporary(temporary);
    if (fd < 0) return failure();
    shell::Unit written = ::fchmod(fd, 0600) == 0 ? write_all(fd, text) : failure();
    // Flushed before the rename, so the name never points at a file still being written.
    if (written && ::fsync(fd) != 0) written = failure();
    if (::close(fd) != 0 && written) written = failure();
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = failure();
    if (!written) {
        ::unlink(temporary.c_str());
        return written;
    }
    flush_folder(path.parent_path());
    return {};
}

}  // namespace vell
