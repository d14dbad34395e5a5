// Signatures made by Debian's minisign tool, checked by our verifier.
#include "shell/plugins/minisign.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace shell::minisign;

namespace {

// Signs a small package with the `minisign` command and passes the results to the verifier under
// test. Each test starts with two fresh key pairs and a package file in a temporary folder; `sign`
// uses the first key, and the second serves as the wrong one. `check` joins parsing and verifying
// into one result, so a test can compare either error in the same way. The last test needs no tool
// and only parses texts.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A view, not a copy: the string has to outlive the span.
std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class MinisignTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("vell-minisign-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        make_key("key");
        make_key("other");
        write_text(dir / "package", "the program's archive\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    void make_key(const std::string& name) {
        // `-W` makes a key without a password, so the tool doesn't stop to ask for one, and `-f`
        // overwrites an existing pair.
        auto command = "minisign -G -W -f -p '" + (dir / (name + ".pub")).string() + "' -s '" +
                       (dir / (name + ".key")).string() + "' >/dev/null 2>&1";
        // This leaves only the helper, but GoogleTest skips the test body after a fatal failure in
        // `SetUp`.
        ASSERT_EQ(std::system(command.c_str()), 0) << "minisign is needed for this test";
    }
    // `-l` asks for the legacy form, which signs the file itself; the default form signs its hash.
    // The trusted comment is fixed, as a later test looks for that text.
    std::string sign(bool legacy) {
        auto signature = dir / "package.minisig";
        auto command = std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + (dir / "key.key").string() +
                       "' -m '" + (dir / "package").string() + "' -x '" + signature.string() +
                       "' -t 'vell 0.3.49' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return read_text(signature);
    }
    PublicKey key(const std::string& name) {
        auto parsed = parse_public_key(read_text(dir / (name + ".pub")));
        EXPECT_TRUE(parsed.has_value()) << parsed.error();
        return *parsed;
    }
    shell::Unit check(const std::string& signature_text, const std::string& key_name, const std::string& message) {
        auto signature = parse_signature(signature_text);
        // A signature that can't be parsed comes back as an error, just like one that doesn't
        // verify.
        if (!signature) return std::unexpected(signature.error());
        return verify(key(key_name), *signature, bytes_of(message));
    }

    fs::path dir;
};

TEST_F(MinisignTest, AcceptsBothSignatureFormsAndTheManifestsBase64) {
    auto package = read_text(dir / "package");
    for (bool legacy : {false, true}) {
        auto signature = sign(legacy);
        EXPECT_TRUE(check(signature, "key", package).has_value()) << "legacy=" << legacy;
        // The length from libsodium counts a closing zero byte: 4 bytes give 8 characters and a
        // length of 9. That byte is dropped below, as it isn't part of the text.
        std::string encoded(sodium_base64_encoded_len(signature.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), sodium_base64_VARIANT_ORIGINAL);
        encoded.resize(encoded.size() - 1);
        EXPECT_TRUE(check(encoded, "key", package).has_value()) << "base64, legacy=" << legacy;
    }
}

TEST_F(MinisignTest, RefusesTamperedPackageWrongKeyAndTamperedTrustedComment) {
    auto package = read_text(dir / "package");
    for (bool legacy : {false, true}) {
        auto signature = sign(legacy);
        // One byte more changes the message, while key and signature still belong together.
        EXPECT_EQ(check(signature, "key", package + "x").error(), "the package's signature is not valid");
        // A key that doesn't match has its own error, distinct from a changed package.
        EXPECT_EQ(check(signature, "other", package).error(), "the package was signed with another key");
        auto tampered = signature;
        // Both texts have 11 characters, so the layout stays the same. The package's signature
        // still holds; what fails is the second signature, which covers the trusted comment.
        tampered.replace(tampered.find("vell 0.3.49"), 11, "vell 9.9.99");
        EXPECT_EQ(check(tampered, "key", package).error(), "the signature's trusted comment is not valid");
    }
}

TEST(MinisignParse, ReadsTheConfiguredKeyFormAndRefusesGarbage) {
    // The development key of the build settings: base64 of the two-line key file.
    std::ifstream in(std::string(VELL_SOURCE_DIR) + "/config/updater.pub");
    std::string configured((std::istreambuf_iterator<char>(in)), {});
    // A missing file would read as an empty string and stop here, and a line break at the end
    // would make it 153.
    ASSERT_EQ(configured.size(), 152u);
    EXPECT_TRUE(parse_public_key(configured).has_value());
    EXPECT_FALSE(parse_public_key("not a key").has_value());
    // A minisign signature has four lines, and this has only the first two.
    EXPECT_FALSE(parse_signature("untrusted comment: x\nAAAA\n").has_value());
}

}  // namespace
