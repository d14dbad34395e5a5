// Installing an update package: only a package whose signature holds replaces the installed
// folder, whole; anything else leaves it exactly as it was.
#include "shell/plugins/package_installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "plugin_test_support.h"

namespace {

using namespace plugin_test;

// Builds an installed folder and a newer one, packs the newer one and lets the installer replace
// the first. The keys, the archive and both folders share one temporary folder, where the tests
// also look for unpacking folders left behind. A package must be written before it is signed,
// since signing reads the file. Refused packages are followed by a check that the old files still
// have their contents.
std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class InstallerTest : public testing::Test {
protected:
    void SetUp() override {
        // The installed program: its folder, its program file and a runner script.
        write_text(installed / "vell", "old program");
        fs::permissions(installed / "vell", fs::perms(0755));
        write_text(installed / "runner" / "vell-runner.mjs", "old runner");
        // The new version's files.
        write_text(contents / "vell", "new program");
        // The mode travels inside the archive, and the first test checks that the program is still
        // executable once installed.
        fs::permissions(contents / "vell", fs::perms(0755));
        write_text(contents / "runner" / "vell-runner.mjs", "new runner");
    }

    // Writes the archive to a file for signing and also returns its bytes, which is what the
    // installer takes.
    std::string package() { return make_package(contents, folder / "vell.tar.gz"); }

    // Called after each refused case, so a change is reported against the case that caused it.
    void expect_old_program_untouched() {
        EXPECT_EQ(read_text(installed / "vell"), "old program");
        EXPECT_EQ(read_text(installed / "runner" / "vell-runner.mjs"), "old runner");
        EXPECT_EQ(leftovers(), 0) << "an unpacking folder was left behind";
    }

    // Counts by the start of the name, because the archive, the keys and the contents lie in the
    // same folder. Each comparison adds 0 or 1.
    int leftovers() {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            count += entry.path().filename().string().starts_with(".installed.update-");
        return count;
    }

    // Has to stay the first member: the paths and keys below are built from it, and members are
    // initialised in the order declared.
    Folder folder;
    fs::path installed = folder / "installed";
    fs::path contents = folder / "contents";
    SigningKey key{folder, "key"};
    SigningKey other{folder, "other"};
};

TEST_F(InstallerTest, ASignedPackageReplacesTheInstalledFolderWhole) {
    for (bool legacy : {false, true}) {
        std::string archive = package();
        std::string signature = key.sign(folder / "vell.tar.gz", legacy);
        // This file isn't in the package, so it must be gone afterwards. In the second round the
        // program is already the new one, and this file alone shows that the folder was replaced
        // rather than written over.
        write_text(installed / "stale-file", "from the old version");
        auto installed_now = shell::install_signed_package(bytes_of(archive), signature, key.public_key(), installed, "vell");
        ASSERT_TRUE(installed_now.has_value()) << installed_now.error();
        EXPECT_EQ(read_text(installed / "vell"), "new program");
        EXPECT_EQ(read_text(installed / "runner" / "vell-runner.mjs"), "new runner");
        EXPECT_FALSE(fs::exists(installed / "stale-file"));
        EXPECT_TRUE((fs::status(installed / "vell").permissions() & fs::perms::owner_exec) != fs::perms::none);
        EXPECT_EQ(leftovers(), 0);
    }
}

TEST_F(InstallerTest, ABadSignatureInstallsNothing) {
    std::string archive = package();
    std::string signature = key.sign(folder / "vell.tar.gz");
    struct Bad {
        const char* what;
        std::string archive, signature, public_key;
    };
    std::string tampered = archive;
    // Flips one bit in the middle; the size stays the same and the signature no longer fits.
    tampered[tampered.size() / 2] ^= 0x01;
    const Bad cases[] = {
        {"tampered package", tampered, signature, key.public_key()},
        {"another key", archive, signature, other.public_key()},
        {"no signature", archive, "", key.public_key()},
        {"garbage signature", archive, "untrusted comment: x\nAAAA\n", key.public_key()},
    };
    // The installed folder is shared by the cases, which works because each one must leave it as
    // it was.
    for (const Bad& bad : cases) {
        auto result = shell::install_signed_package(bytes_of(bad.archive), bad.signature, bad.public_key, installed, "vell");
        EXPECT_FALSE(result.has_value()) << bad.what;
        expect_old_program_untouched();
    }
}

TEST_F(InstallerTest, APackageThatIsNoProgramFolderInstallsNothing) {
    struct Bad {
        const char* what;
        std::string archive;
        std::string error_start;
    };
    // A separate folder, so that this package holds a `README` and no program.
    Folder other_contents;
    write_text(other_contents / "README", "no program here");
    std::string without_program = make_package(other_contents.path(), folder / "empty.tar.gz");
    // The transform renames `./vell` to `../vell` inside the archive. Without `-P`, tar would
    // strip the `../` again and the package would be harmless.
    run("tar -czf " + quoted(folder / "climbing.tar.gz") + " -C " + quoted(contents) + " -P --transform='s,^\\./,../,' ./vell");
    const Bad cases[] = {
        {"no program", without_program, "the package holds no program vell"},
        {"a path outside its folder", read_text(folder / "climbing.tar.gz"), "the package holds a path outside its folder"},
        {"not an archive", "plain text", "the package is no .tar.gz archive"},
    };
    for (const Bad& bad : cases) {
        // The unsigned entry point is called directly, so these archives reach the content checks
        // without needing a signature.
        auto result = shell::install_package(bytes_of(bad.archive), installed, "vell");
        ASSERT_FALSE(result.has_value()) << bad.what;
        // Just the beginning is compared, which leaves room for details after it.
        EXPECT_TRUE(result.error().starts_with(bad.error_start)) << bad.what << ": " << result.error();
        expect_old_program_untouched();
    }
}

TEST_F(InstallerTest, AFirstInstallationCreatesTheFolder) {
    // With no old folder there is nothing to replace, and the installer has to create the target
    // itself.
    fs::remove_all(installed);
    // The temporary from `package()` lives until the end of this full expression, so the span into
    // it is valid during the call.
    ASSERT_TRUE(shell::install_package(bytes_of(package()), installed, "vell").has_value());
    EXPECT_EQ(read_text(installed / "vell"), "new program");
    EXPECT_EQ(leftovers(), 0);
}

}  // namespace
