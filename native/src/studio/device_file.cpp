/*
 * Writes files and prepares folders through system calls, answering each failure as a value with
 * its error number. In a shared place the order is create_folders, claim_private_folder, then
 * write_device_file with links refused, because the claim needs an existing folder.
 */
#include "studio/device_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vell::studio {

std::expected<void, WriteFailure> write_device_file(const std::filesystem::path& path, std::string_view bytes,
                                                    WriteMode mode, Links links) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::append ? O_APPEND : O_TRUNC);
    // This covers only the last part of the path; links among the folders above it are still
    // followed.
    if (links == Links::refuse) flags |= O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return std::unexpected(WriteFailure{WriteFailure::open, errno});
    std::size_t written = 0;
    while (written < bytes.size()) {
        // One call may take fewer bytes than asked, so each round goes on from the count reached.
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error_number = errno;
            ::close(fd);
            return std::unexpected(WriteFailure{WriteFailure::write, error_number});
        }
        written += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close. An interrupted close is not counted
    // as a failure.
    if (::close(fd) != 0 && errno != EINTR) return std::unexpected(WriteFailure{WriteFailure::write, errno});
    return {};
}

std::expected<void, int> create_folders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(error.value());
    return {};
}

std::expected<void, int> claim_private_folder(const std::filesystem::path& folder) {
    struct stat info;
    // lstat looks at a link itself rather than its target, so a link to a folder fails the next
    // test.
    if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(errno);
    if (!S_ISDIR(info.st_mode)) return std::unexpected(ENOTDIR);
    if (info.st_uid != ::geteuid()) return std::unexpected(EACCES);
    // The mode is changed only when group or others hold some permission: 0755 & 077 leaves 055,
    // so that folder becomes 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return std::unexpected(errno);
    return {};
}

}  // namespace vell::studio
