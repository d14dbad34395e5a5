#pragma once
// Reading a whole file whose absence or unreadability is a normal state.
#include <filesystem>
#include <optional>
#include <string>

namespace vell {

// The file's bytes; none when it is missing, is not a regular file or cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// The file's bytes when they are valid UTF-8; otherwise the empty text.
std::string read_utf8_file_or_empty(const std::filesystem::path& path);

}  // namespace vell
