// The asset table the build generated holds the built page exactly: every file of the web
// build, byte for byte after decompression, with the scripts' hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "shell/assets.h"
#include "tools/embedded_assets.h"

namespace vell {
namespace {

namespace fs = std::filesystem;
// The web build must already stand beside the native tree, since walking a directory that does not
// exist throws.
const fs::path dist = fs::path(VELL_SOURCE_DIR) / ".." / "web" / "dist";

std::vector<uint8_t> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EmbeddedPage : public ::testing::Test {
protected:
    // The hashes are kept in a local first so that begin and end come from one object; two
    // separate calls could give iterators into two different ones.
    shell::EmbeddedAssets assets{generated::asset_table(), [] {
                                     auto hashes = generated::script_hashes();
                                     return std::vector<std::string>(hashes.begin(), hashes.end());
                                 }()};
};

// Goes from the files on disk to the table, then closes the other direction by comparing totals.
TEST_F(EmbeddedPage, HoldsEveryFileOfTheWebBuildByteForByte) {
    std::size_t files = 0, scripts = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // generic_string puts forward slashes on every platform, so a script in a subfolder
        // becomes a key such as "/assets/a.js".
        std::string path = "/" + fs::relative(entry.path(), dist).generic_string();
        if (path.ends_with(".js")) ++scripts;
        auto served = assets.read(path);
        ASSERT_TRUE(served.has_value()) << path;
        EXPECT_EQ(*served, read_file(entry.path())) << path;
        EXPECT_EQ(assets.find(path)->plain_size, served->size()) << path;
    }
    // Each file was found above, so an equal total leaves no room for an entry without a file,
    // such as one left from an earlier build.
    EXPECT_EQ(assets.entries().size(), files);
    EXPECT_EQ(assets.script_hashes().size(), scripts);
    EXPECT_TRUE(assets.inline_script_hashes().empty());
}

TEST_F(EmbeddedPage, StoresEveryEntryCompressed) {
    for (const shell::AssetEntry& entry : assets.entries()) {
        EXPECT_TRUE(entry.path.starts_with("/")) << entry.path;
        EXPECT_FALSE(entry.compressed.empty()) << entry.path;
    }
}

TEST_F(EmbeddedPage, HashesScriptsInPolicySourceFormSorted) {
    const auto& hashes = assets.script_hashes();
    EXPECT_TRUE(std::is_sorted(hashes.begin(), hashes.end()));
    // A SHA-256 digest of 32 bytes takes 43 base64 characters and one "=". With the 8 characters
    // of the opening quote and "sha256-" and the closing quote, that makes 8 + 43 + 1 + 1 = 53.
    const std::regex form("'sha256-[A-Za-z0-9+/]{43}='");
    for (const std::string& hash : hashes) {
        EXPECT_EQ(hash.size(), 53u) << hash;
        EXPECT_TRUE(std::regex_match(hash, form)) << hash;
    }
}

TEST_F(EmbeddedPage, FindsThePageOnlyByItsExactPath) {
    EXPECT_NE(assets.find("/index.html"), nullptr);
    // Lookup neither strips a query or a trailing slash nor folds case, so a caller has to reduce
    // a request to the bare path first.
    for (const char* path : {"index.html", "/Index.html", "/INDEX.HTML", "/index.html?thread=1", "/index.html/", ""})
        EXPECT_EQ(assets.find(path), nullptr) << path;
}

}  // namespace
}  // namespace vell
