#pragma once
// windows.json in the application configuration folder.
#include <filesystem>
#include <optional>
#include <string>

#include "shell/app.h"
#include "windows/layout.h"

namespace vell {

// Far above any real layout (a thousand windows take about 200 KiB).
inline constexpr std::size_t layout_size_limit = 4 * 1024 * 1024;

// None when the configuration folder cannot be resolved. Creates nothing.
std::optional<std::filesystem::path> layout_path(shell::AppHandle& app);

// Writes the layout and reports nothing. Callers hold the WindowsState lock.
void save_layout(shell::AppHandle& app, const Layout& layout);

// The stored layout; an absent path or file, an unreadable file (also one that is not a regular
// file or is larger than layout_size_limit, which is said on the standard error stream) or a
// text that is not a layout all read as the empty layout.
Layout read_layout_file(shell::AppHandle& app);

// Replaces the file with `text` through a temporary file in the same folder, so a write that
// fails or is interrupted leaves the previous file whole. Answers why it failed.
shell::Unit replace_file(const std::filesystem::path& path, const std::string& text);

// Removes the temporary files that saves killed in the middle left beside windows.json.
void remove_stale_saves(shell::AppHandle& app);  // beside windows.json

}  // namespace vell
