#pragma once
// Reading a settings file (windows.json, runner.json) that other programs, or the user, may
// have replaced by anything: only a regular file is read, never more than a size cap, and
// never by waiting (a FIFO in its place would block the start for good).
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace shell {

struct SettingsFileProblem {
    bool missing = false;  // no file at all: a normal state, not a problem to report
    std::string why;       // why the file was not read: "not a regular file", "larger than 16 MiB", …
};

// The file's bytes, or why they were not read: missing, not a regular file, larger than
// `most` bytes, or a read error (the system's message).
std::expected<std::string, SettingsFileProblem> read_settings_file(const std::filesystem::path& path, std::size_t most);

// Removes the temporary files "<file name>.<pid>.tmp" that writes killed in the middle left
// beside `path`: those named after a process that no longer runs. Failures are ignored.
void remove_stale_temporary_files(const std::filesystem::path& path);

// "16 MiB", for the texts that name a cap.
std::string size_text(std::size_t bytes);

}  // namespace shell
