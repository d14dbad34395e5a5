#pragma once
// Writing a whole file on the device, with the error number of the step that failed so each
// command can word the failure its own way.
#include <expected>
#include <filesystem>
#include <string_view>

namespace vell::studio {

enum class WriteMode { replace, append };

struct WriteFailure {
    enum Step { open, write } step;
    int error_number;
};

// Creates the file when missing; `replace` cuts it to nothing first, `append` writes at its end.
// Bytes written before a failed write stay in the file.
std::expected<void, WriteFailure> write_device_file(const std::filesystem::path& path, std::string_view bytes,
                                                    WriteMode mode);

// Creates the folder with every missing parent; answers the error number on failure.
std::expected<void, int> create_folders(const std::filesystem::path& folder);

}  // namespace vell::studio
