// The compiled-in context: identity, the one window template, plug-in settings, no policy.
#include <gtest/gtest.h>

#include <sodium.h>

#include <fstream>
#include <iterator>

#include "build_settings.h"
#include "lib/context.h"

namespace vell {
namespace {

// The context refers to the assets by address, so they must be declared first and live as long as
// it does. GoogleTest builds a new fixture, and so a new context, for each test.
class Context : public ::testing::Test {
protected:
    shell::EmbeddedAssets assets{{}, {}};
    shell::Context context = build_app_context(assets);
};

TEST_F(Context, HasTheProgramsIdentity) {
    const auto& package = context.config.package;
    EXPECT_EQ(package.product_name, "Vell");
    // The literal and the build setting are both compared, so raising the version means changing
    // this line along with the build settings.
    EXPECT_EQ(package.version, "0.3.48");
    EXPECT_EQ(package.version, build::version);
    EXPECT_EQ(package.package_name, "vell-app");
    EXPECT_TRUE(package.authors.empty());
    EXPECT_FALSE(package.identifier.empty());
    // Compares addresses: the context holds the caller's own assets and not a copy, so the caller
    // must keep them alive.
    EXPECT_EQ(context.assets, &assets);
    EXPECT_EQ(context.config.content_security_policy, std::nullopt);
}

TEST_F(Context, HoldsOnlyTheMainWindowTemplateWhichIsNeverOpenedItself) {
    // Has to be an ASSERT, because the next line takes element 0.
    ASSERT_EQ(context.config.windows.size(), 1u);
    const shell::WindowConfig& main = context.config.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "Vell");
    EXPECT_EQ(main.inner_size, (shell::LogicalSize{1100, 760}));
    EXPECT_EQ(main.min_inner_size, (shell::LogicalSize{720, 480}));
    EXPECT_EQ(main.position, std::nullopt);
    EXPECT_FALSE(main.create);
    EXPECT_FALSE(main.drag_drop_enabled);
    // Everything else keeps the framework's defaults.
    shell::WindowConfig defaults;
    // Comparing with a default-constructed configuration, not with literals, keeps these checks
    // valid when the framework's defaults change.
    EXPECT_EQ(main.center, defaults.center);
    EXPECT_EQ(main.visible, defaults.visible);
    EXPECT_EQ(main.focused, defaults.focused);
}

TEST_F(Context, NamesTheBuildAndBundle) {
    EXPECT_EQ(context.config.build.dev_url, "http://localhost:1420/");
    // The order counts as well as the names, since the icon test below matches this list with its
    // own by position.
    EXPECT_EQ(context.config.build.icons,
              (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                        "icons/icon.icns", "icons/icon.ico"}));
}

// A file that cannot be opened gives an empty string rather than an error, so the size has to be
// checked before bytes are taken from the result.
std::string file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Joins four bytes, highest first: 00 00 01 00 gives 256. The caller must make sure that at + 4 is
// within the text. The cast to unsigned char keeps a byte of 0x80 or more from being widened as a
// negative number and setting the upper bits.
uint32_t big_endian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The bundle icons are files of the native source folder, each of the kind and size it names.
TEST_F(Context, TheBundleIconsExist) {
    struct Icon {
        std::string path;
        std::string_view magic;
        uint32_t size;  // width and height of a PNG
    };
    // The last magic starts with a zero byte, so its length is given; a view made from the plain
    // literal would be empty and match any file. A size of 0 skips the width and height check.
    const Icon icons[] = {
        {"icons/32x32.png", "\x89PNG", 32},
        {"icons/128x128.png", "\x89PNG", 128},
        {"icons/128x128@2x.png", "\x89PNG", 256},
        {"icons/icon.icns", "icns", 0},
        {"icons/icon.ico", std::string_view("\0\0\1\0", 4), 0},
    };
    ASSERT_EQ(context.config.build.icons.size(), std::size(icons));
    for (const Icon& icon : icons) {
        // The loop variable is a reference into the array, so the address difference is the row's
        // index.
        EXPECT_EQ(context.config.build.icons[&icon - icons], icon.path);
        std::string bytes = file_bytes(std::string(VELL_SOURCE_DIR) + "/" + icon.path);
        ASSERT_GE(bytes.size(), 24u) << icon.path;
        EXPECT_TRUE(bytes.starts_with(icon.magic)) << icon.path;
        // In a PNG the 8-byte signature and the 8 bytes of chunk length and type come first, which
        // puts the width at 16 and the height at 20. Reading both needs the 24 bytes asserted
        // above.
        if (icon.size) {
            EXPECT_EQ(big_endian(bytes, 16), icon.size) << icon.path;
            EXPECT_EQ(big_endian(bytes, 20), icon.size) << icon.path;
        }
    }
    // An icns file stores its own total length, big-endian, at offset 4, so a file cut short would
    // not match. The loop has already asserted that it is long enough to read.
    EXPECT_EQ(big_endian(file_bytes(std::string(VELL_SOURCE_DIR) + "/icons/icon.icns"), 4),
              file_bytes(std::string(VELL_SOURCE_DIR) + "/icons/icon.icns").size());
}

TEST_F(Context, ConfiguresDeepLinksAndTheUpdaterOnly) {
    const shell::Json& plugins = context.config.plugins;
    EXPECT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins["deep-link"]["desktop"], (shell::Json{{"schemes", {"vell"}}}));
    // The web domain is spliced in from the build settings, so the expected value follows the
    // build; only links whose path starts with one of the two prefixes are listed for it.
    EXPECT_EQ(plugins["deep-link"]["mobile"],
              shell::Json::parse(R"([{"appLink": false, "scheme": ["vell"]},
                                     {"host": ")" + std::string(build::web_domain) +
                                 R"(", "pathPrefix": ["/t/", "/fr/t/"], "scheme": ["https"]}])"));
    EXPECT_EQ(plugins["updater"]["endpoints"],
              shell::Json::array({std::string(build::backend_url) + "/storage/v1/object/public/releases/latest.json"}));
    EXPECT_EQ(plugins["updater"]["pubkey"], build::updater_pubkey);
}

TEST(UpdaterEndpoint, FollowsTheBackEndAddress) {
    EXPECT_EQ(updater_endpoint("https://abc.supabase.example"),
              "https://abc.supabase.example/storage/v1/object/public/releases/latest.json");
    // The address ends in a slash here and must give the same endpoint, without a doubled slash
    // before storage.
    EXPECT_EQ(updater_endpoint("https://abc.supabase.example/"),
              "https://abc.supabase.example/storage/v1/object/public/releases/latest.json");
}

TEST(UpdaterKey, IsAMinisignPublicKeyFile) {
    std::string key = build::updater_pubkey;
    EXPECT_EQ(key.size(), 152u);
    // sodium_init gives 0 the first time, 1 when the library is already set up and a negative
    // value on failure, so 1 has to pass too.
    ASSERT_GE(sodium_init(), 0);
    // Base64 turns 4 characters into at most 3 bytes, so 152 characters give at most 114 and a
    // buffer of the key's own size is enough.
    std::vector<unsigned char> decoded(key.size());
    size_t length = 0;
    // With no characters to ignore and no end pointer, decoding succeeds only if the whole key is
    // valid base64; a stray line break would fail it.
    ASSERT_EQ(sodium_base642bin(decoded.data(), decoded.size(), key.data(), key.size(), nullptr, &length, nullptr,
                                sodium_base64_VARIANT_ORIGINAL), 0);
    std::string file(decoded.begin(), decoded.begin() + length);
    EXPECT_TRUE(file.starts_with("untrusted comment: minisign public key ")) << file;
    // Two line ends mean a comment line and a key line, each closed by its own newline.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2);
}

}  // namespace
}  // namespace vell
