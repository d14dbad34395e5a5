#pragma once
// The runner log, one file per user: the runner child's output and this program's own lines.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vell {

// HOME/Library/Logs/vell-runner-app.log.
std::filesystem::path runner_log_path();

// One of this program's lines: "HH:MM:SS app: text" and a line feed, the UTC time of day of
// `seconds_since_epoch` (a time before 1970 reads as 00:00:00).
std::string log_line(int64_t seconds_since_epoch, std::string_view text);

// Past this size the log is rotated, as system logs are: its content moves to
// "vell-runner-app.log.1" (replacing an older one) and the log starts empty, in place, so the
// runner child, which holds the file open for appending, goes on writing to it.
inline constexpr std::size_t runner_log_limit = 4 * 1024 * 1024;
void keep_log_bounded();

// The end of the log, enough to hold its last `lines` lines (at most 1 MiB), starting at a line
// boundary; the empty text when the log is missing, is not a regular file, or that end is not
// valid UTF-8. Reads only the end, however large the log is.
std::string read_log_end(std::size_t lines);

// Appends one line at the current time. The log's folder is not created; every failure is
// ignored, as logging must never stop what logs.
void append_log_line(std::string_view text);

}  // namespace vell
