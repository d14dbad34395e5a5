#pragma once
// The web interface's files, compiled into the program (brotli-compressed).
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct AssetEntry {
    std::string_view path;  // starts with "/"
    std::span<const uint8_t> compressed;
    std::size_t plain_size = 0;
};

class EmbeddedAssets {
public:
    EmbeddedAssets(std::span<const AssetEntry> table, std::vector<std::string> script_hashes);
    // Exact, case-sensitive lookup of a path with its leading "/"; a query or fragment is
    // not part of a path and never matches.
    const AssetEntry* find(std::string_view path) const;
    std::optional<std::vector<uint8_t>> read(std::string_view path) const;  // decompressed
    std::span<const AssetEntry> entries() const { return table_; }
    const std::vector<std::string>& script_hashes() const { return script_hashes_; }
    // HTML page path -> hashes of its inline scripts; the page has none.
    const std::map<std::string, std::vector<std::string>>& inline_script_hashes() const { return inline_; }

private:
    std::span<const AssetEntry> table_;
    std::vector<std::string> script_hashes_;
    std::map<std::string, std::vector<std::string>> inline_;
};

// Content type by file extension ("text/html", "text/javascript", …).
std::string_view content_type_for(std::string_view path);

}  // namespace shell
