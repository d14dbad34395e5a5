#pragma once
// The Studio's device copy: each recorded part of a track is appended to that track's file in
// the recording's folder under ~/.vell/studio/sessions. The native side only writes here; it
// never reads, lists or removes these files.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "shell/invoke.h"
#include "shell/result.h"

namespace vell::studio {

using Headers = std::map<std::string, std::string>;  // names lower-cased

// The header's value when every byte is visible ASCII or a tab, else "missing header NAME".
shell::Result<std::string> header_str(const Headers& headers, const std::string& name);

// "YYYY-MM-DDTHH-MM-SS" in digits, not tested as a real date.
bool is_session_folder_name(std::string_view name);

// "session.json", or mic/screen/camera with .mp4/.m4a/.webm.
bool is_studio_file_name(std::string_view name);

// HOME, else USERPROFILE, else "/" (each only when set and valid UTF-8), then .vell/studio/sessions.
std::filesystem::path studio_sessions_dir();

std::string io_error_with_path(const std::filesystem::path& path, int error_number);
std::string open_error_text(const std::filesystem::path& path, int error_number);

// Command `studio_write`: answers the written file's full path. The headers come with a raw
// body; a call made with JSON arguments carries none here.
shell::Result<std::string> studio_write(const shell::InvokeBody& body);
shell::Result<std::string> studio_write_request(const Headers& headers, const shell::InvokeBody& body);

}  // namespace vell::studio
