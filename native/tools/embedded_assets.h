#pragma once
// What the build generates from the built web interface (embed_assets.cpp writes the definitions
// into the build tree): every file of the page, brotli-compressed, and the script hashes.
#include <span>
#include <string_view>

#include "shell/assets.h"

namespace vell::generated {

// One entry per file, sorted by path in byte order.
std::span<const shell::AssetEntry> asset_table();
// "'sha256-…'" of every script file, in ascending text order.
std::span<const std::string_view> script_hashes();

}  // namespace vell::generated
