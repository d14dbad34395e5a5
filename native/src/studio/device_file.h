#pragma once
// Writing a whole file on the device, with the error number of the step that failed so each
// command can word the failure its own way.
#include <expected>
#include <filesystem>
#include <string_view>

namespace vell::studio {

enum class WriteMode { replace, append };
enum class Links { follow, refuse };  // refuse: a symbolic link in the file's place fails

struct WriteFailure {
    enum Step { open, write } step;
    int error_number;
};

// Creates the file when missing; `replace` cuts it to nothing first, `append` writes at its end.
// Bytes written before a failed write stay in the file.
std::expected<void, WriteFailure> write_device_file(const std::filesystem::path& path, std::string_view bytes,
                                                    WriteMode mode, Links links = Links::follow);

// Creates the folder with every missing parent; answers the error number on failure.
std::expected<void, int> create_folders(const std::filesystem::path& folder);

// For a folder in a place every user may write to: it must be a real folder (no link) owned by
// this user, and it is closed to everybody else.
std::expected<void, int> claim_private_folder(const std::filesystem::path& folder);

}  // namespace vell::studio
