#pragma once
// An update package on this platform is the program's .tar.gz archive: its entries are the
// contents of the installed folder ("vell", "runner/vell-runner.mjs", …, optionally under
// "./"). Installing unpacks it into a fresh folder beside the installed one and exchanges the
// two folders in one rename, so the folder is at every moment either the old program or the
// new one, whole; the old one is removed afterwards. The running process keeps its open files
// and takes up the new program when it starts again.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "../result.h"

namespace shell {

// Unpacks and swaps in the archive; the package must hold the program file `program_name`,
// executable. Paths that are absolute, climb out with "..", or name anything but files,
// folders and links are refused, and then nothing is installed.
Unit install_package(std::span<const uint8_t> archive, const std::filesystem::path& folder, std::string_view program_name);

// Verifies the package's minisign signature against the public key (the configuration's
// base64 of the key file) and installs only when it holds.
Unit install_signed_package(std::span<const uint8_t> archive, std::string_view signature, std::string_view public_key,
                            const std::filesystem::path& folder, std::string_view program_name);

}  // namespace shell
