#pragma once
// windows.json in the application configuration folder.
#include <filesystem>
#include <optional>
#include <string>

#include "shell/app.h"
#include "windows/layout.h"

namespace vell {

// None when the configuration folder cannot be resolved. Creates nothing.
std::optional<std::filesystem::path> layout_path(shell::AppHandle& app);

// Writes the layout and reports nothing. Callers hold the WindowsState lock.
void save_layout(shell::AppHandle& app, const Layout& layout);

// The stored layout; an absent path or file, an unreadable file or a text that is not a layout
// all read as the empty layout.
Layout read_layout_file(shell::AppHandle& app);

// Replaces the file with `text` through a temporary file in the same folder, so a write that
// fails or is interrupted leaves the previous file whole. Answers why it failed.
shell::Unit replace_file(const std::filesystem::path& path, const std::string& text);

// Removes the temporary files that saves killed in the middle left beside `path`: those named
// after a process that no longer runs. Failures are ignored.
void remove_stale_temporary_files(const std::filesystem::path& path);
void remove_stale_saves(shell::AppHandle& app);  // beside windows.json

}  // namespace vell
