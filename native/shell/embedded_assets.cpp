#include <brotli/decode.h>

#include "assets.h"

namespace shell {

EmbeddedAssets::EmbeddedAssets(std::span<const AssetEntry> table, std::vector<std::string> script_hashes)
    : table_(table), script_hashes_(std::move(script_hashes)) {}

// The table has a few dozen entries at most, so a straight scan is as quick as a hash and
// leaves no doubt that the comparison is exact and case-sensitive.
const AssetEntry* EmbeddedAssets::find(std::string_view path) const {
    for (const AssetEntry& entry : table_)
        if (entry.path == path) return &entry;
    return nullptr;
}

std::optional<std::vector<uint8_t>> EmbeddedAssets::read(std::string_view path) const {
    const AssetEntry* entry = find(path);
    if (!entry) return std::nullopt;
    std::vector<uint8_t> plain(entry->plain_size);
    std::size_t decoded_size = plain.size();
    BrotliDecoderResult result = BrotliDecoderDecompress(entry->compressed.size(), entry->compressed.data(),
                                                         &decoded_size, plain.data());
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != entry->plain_size) return std::nullopt;
    return plain;
}

}  // namespace shell
