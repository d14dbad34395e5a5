/*
 * Reads a file to its end in blocks, with a UTF-8 check layered on top for callers that want text.
 * That second form folds missing, unreadable and invalid files into the empty text, so its callers
 * cannot tell them from an empty file.
 */
#include "runner/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/text/utf8.h"

namespace vell {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the call before any byte arrives is no failure, so the read is
        // repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {  // a folder, or a read error
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::string read_utf8_file_or_empty(const std::filesystem::path& path) {
    std::optional<std::string> bytes = read_whole_file(path);
    if (!bytes || !is_valid_utf8(*bytes)) return {};
    return std::move(*bytes);
}

}  // namespace vell
