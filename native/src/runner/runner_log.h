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

// Appends one line at the current time. The log's folder is not created; every failure is
// ignored, as logging must never stop what logs.
void append_log_line(std::string_view text);

}  // namespace vell
