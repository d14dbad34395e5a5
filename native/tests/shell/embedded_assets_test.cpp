/*
 * Builds a small table of Brotli-compressed files in memory and checks lookup, decompression and
 * content types against it. Text goes through compress into an AssetEntry, which pairs a path with
 * the packed bytes and the unpacked length, and EmbeddedAssets then finds or reads it by path.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "shell/assets.h"

namespace {

std::vector<uint8_t> compress(std::string_view text) {
    // Room for the worst case, since small inputs can grow when compressed.
    std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    // Goes in as the capacity of the buffer and comes back as the number of bytes written, to
    // which the buffer is then cut.
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

// Members are initialised in the order of declaration, and each group uses the one before it:
// texts, packed bytes, entries, assets. Moving one up would read a member that isn't built yet.
struct Table {
    std::string page = "<!doctype html><html lang=\"en\"><div id=\"root\"></div></html>";
    std::string script = "export const answer = 42;";
    std::vector<uint8_t> page_bytes = compress(page);
    std::vector<uint8_t> script_bytes = compress(script);
    std::vector<shell::AssetEntry> entries{
        {"/index.html", page_bytes, page.size()},
        {"/assets/index-DseITydW.js", script_bytes, script.size()},
    };
    shell::EmbeddedAssets assets{entries, {}};
};

TEST(EmbeddedAssets, FindsOnlyTheExactPath) {
    Table table;
    struct Case {
        std::string_view path;
        bool found;
    };
    // The path is compared as it stands: no folding of case, no cutting of a query or fragment,
    // and no default page for "/".
    for (Case c : {Case{"/index.html", true}, Case{"/assets/index-DseITydW.js", true}, Case{"/INDEX.html", false},
                   Case{"/assets/index-dseitydw.js", false}, Case{"index.html", false}, Case{"/index.html?thread=1", false},
                   Case{"/index.html#top", false}, Case{"/index.html/", false}, Case{"", false}, Case{"/", false}})
        EXPECT_EQ(table.assets.find(c.path) != nullptr, c.found) << c.path;
}

TEST(EmbeddedAssets, ReadsTheFileDecompressed) {
    Table table;
    auto page = table.assets.read("/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(std::string(page->begin(), page->end()), table.page);
    EXPECT_FALSE(table.assets.read("/missing.js"));
}

TEST(EmbeddedAssets, ACorruptEntryReadsAsMissingRatherThanAsGarbage) {
    std::vector<uint8_t> garbage{1, 2, 3, 4, 5};
    // Five bytes that claim to unpack to 40. The read has to come back empty, not with part of a
    // file.
    std::vector<shell::AssetEntry> entries{{"/broken.js", garbage, 40}};
    shell::EmbeddedAssets assets{entries, {}};
    EXPECT_FALSE(assets.read("/broken.js"));
}

TEST(EmbeddedAssets, ThePageHasNoInlineScripts) {
    Table table;
    EXPECT_TRUE(table.assets.inline_script_hashes().empty());
}

TEST(ContentType, FollowsTheExtension) {
    struct Case {
        std::string_view path, type;
    };
    // The query is dropped before the extension is taken, so "/index.html?thread=x.js" is still
    // HTML. A name without an extension falls back to plain bytes.
    for (Case c : {Case{"/index.html", "text/html; charset=utf-8"}, Case{"/assets/a.js", "text/javascript; charset=utf-8"},
                   Case{"/assets/a.css", "text/css; charset=utf-8"}, Case{"/assets/inter-latin.woff2", "font/woff2"},
                   Case{"/assets/vell-mark.svg", "image/svg+xml"}, Case{"/manifest.json", "application/json"},
                   Case{"/index.html?thread=x.js", "text/html; charset=utf-8"}, Case{"/LICENSE", "application/octet-stream"}})
        EXPECT_EQ(shell::content_type_for(c.path), c.type) << c.path;
}

}  // namespace
