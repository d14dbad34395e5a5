/*
 * Reads and rewrites the settings document under a lock shared between processes. A change goes
 * through change_runner_settings: folder, lock, fresh read, the caller's edit, then a whole-file
 * replacement; a failure on the way leaves the document as it was. Plain reads take no lock, since
 * this program replaces the file by rename and a reader sees either the old or the new content.
 * Reading for a change reports an unreadable file, while the other two readers turn it into an
 * empty result.
 */
#include "runner/runner_settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "runner/home_folder.h"
#include "runner/private_file.h"
#include "runner/settings_text.h"
#include "base/system/os_error.h"
#include "base/text/utf8.h"
#include "shell/settings_file.h"

namespace vell {
namespace {

// A writer that holds the lock this long is stuck; the command answers instead of waiting on.
constexpr auto lock_patience = std::chrono::seconds(5);
// With 5 seconds of patience and 20 ms between tries, a busy lock is asked for about 250 times
// before giving up.
constexpr auto lock_retry = std::chrono::milliseconds(20);

std::filesystem::path lock_path() {
    std::filesystem::path path = runner_settings_path();
    path += ".lock";
    return path;
}

std::string unreadable_text(const std::string& why) {
    return runner_settings_path().string() + " cannot be read (" + why +
           "); nothing was written to it: repair the file or move it away, then try again";
}

// Held while one read-modify-write runs. The lock is flock(2) on runner.json.lock beside the
// document (never removed, so every writer locks the same file); the runner script takes the
// same lock around its own read-modify-write of runner.json.
class SettingsLock {
public:
    static shell::Result<SettingsLock> take() {
        int fd = ::open(lock_path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return shell::fail(os_error_text(errno));
        const auto give_up = std::chrono::steady_clock::now() + lock_patience;
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK, which lets the loop keep its
        // own deadline; a blocking flock has none.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > give_up) {
                // Saved first, because close may overwrite errno.
                int error = errno;
                ::close(fd);
                if (error == EWOULDBLOCK)
                    return shell::fail(runner_settings_path().string() + " is being changed by another program; try again");
                return shell::fail(os_error_text(error));
            }
            std::this_thread::sleep_for(lock_retry);
        }
        return SettingsLock(fd);
    }
    // The moved-from lock gets -1, so only one object closes the descriptor and the lock is not
    // released early.
    SettingsLock(SettingsLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    ~SettingsLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }

private:
    explicit SettingsLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace

shell::Json read_runner_settings() { return read_runner_settings_for_change().value_or(shell::Json::object()); }

std::string read_runner_settings_text() {
    auto bytes = shell::read_settings_file(runner_settings_path(), runner_settings_size_limit);
    if (!bytes || !is_valid_utf8(*bytes)) return {};
    return std::move(*bytes);
}

shell::Result<shell::Json> read_runner_settings_for_change() {
    auto bytes = shell::read_settings_file(runner_settings_path(), runner_settings_size_limit);
    if (!bytes) {
        if (bytes.error().missing) return shell::Json::object();
        return shell::fail(unreadable_text(bytes.error().why));
    }
    if (!is_valid_utf8(*bytes)) return shell::fail(unreadable_text("not valid UTF-8"));
    auto document = settings_document(*bytes);
    if (!document) return shell::fail(unreadable_text(document.error()));
    return document;
}

shell::Unit write_runner_settings(const shell::Json& document) {
    TRY_VOID(make_private_folder(runner_config_dir()));
    return replace_private_file(runner_settings_path(), settings_text(document));
}

shell::Unit change_runner_settings(const std::function<void(shell::Json&)>& change) {
    // The folder comes first, as the lock file is created in it and open does not make folders.
    TRY_VOID(make_private_folder(runner_config_dir()));
    TRY(SettingsLock lock, SettingsLock::take());
    TRY(shell::Json document, read_runner_settings_for_change());
    // The lock lasts until this function returns, so `change` must not call
    // change_runner_settings: the inner call would open the lock file anew, wait out its 5 seconds
    // and fail.
    change(document);
    return write_runner_settings(document);
}

void remove_stale_settings_saves() { shell::remove_stale_temporary_files(runner_settings_path()); }

}  // namespace vell
