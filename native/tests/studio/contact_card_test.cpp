/*
 * Checks which file names and texts count as a vCard, then how a card is written below TMPDIR and
 * handed to an opener. The rule tests call plain functions. The other tests share a fixture that
 * points TMPDIR at a folder of its own and holds a recording opener, so what lies on disk can be
 * compared with what was opened. One test goes through a headless app instead and reads the
 * backend's requests. Input is checked before the disk is touched, and the opener comes after the
 * write.
 */
#include "studio/contact_card.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "../net/temporary_folder.h"
#include "shell/headless/headless_app.h"

namespace vell::studio {
namespace {

using testing::ScopedVariable;
using testing::TemporaryFolder;

// Binary mode keeps the CR LF line ends as they are on disk. A file that can't be opened gives an
// empty string, the same as an empty file.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEND:VCARD\r\n";

TEST(ContactCardRules, FileNames) {
    struct Case {
        std::string name;
        bool ok;
    };
    // The stem takes ASCII letters, digits, dashes and inner dots; it can't be empty or start with
    // a dot, and the ending must be lower case.
    const Case cases[] = {
        {"a.vcf", true},
        {"ann-lee.vcf", true},
        {"ann..lee.vcf", true},
        {"Ann.Lee.2.vcf", true},
        {std::string(76, 'a') + ".vcf", true},   // 80 bytes
        {std::string(77, 'a') + ".vcf", false},  // 81 bytes
        {".vcf", false},
        {".a.vcf", false},
        {"vcf", false},
        {"a.VCF", false},
        {"ann lee.vcf", false},
        {"ann_lee.vcf", false},
        {"../a.vcf", false},
        {"a/b.vcf", false},
        {"caf\xC3\xA9.vcf", false},
        {"a.vcf.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_vcard_file_name(c.name), c.ok) << c.name;
}

TEST(ContactCardRules, Cards) {
    // The bare opening line is enough: no END line is needed, but it must stand at the first byte
    // and in upper case.
    EXPECT_TRUE(is_vcard("BEGIN:VCARD"));
    EXPECT_FALSE(is_vcard("BEGIN:VCAR"));
    EXPECT_FALSE(is_vcard("begin:vcard\r\nEND:VCARD"));
    EXPECT_FALSE(is_vcard(" BEGIN:VCARD"));
    // The opening line is 11 bytes, so 11 + 65525 gives 65536, the largest size accepted; one byte
    // more is refused.
    std::string largest = "BEGIN:VCARD" + std::string(65536 - 11, 'x');
    EXPECT_TRUE(is_vcard(largest));
    EXPECT_FALSE(is_vcard(largest + "x"));
}

class OpenVcard : public ::testing::Test {
protected:
    // Stands before tmpdir, whose initialiser reads its path; members are built in the order they
    // are declared.
    TemporaryFolder temporary;
    ScopedVariable tmpdir{"TMPDIR", temporary.path().c_str()};
    std::vector<std::string> opened;
    SystemOpener recorder = [this](const std::string& path) {
        opened.push_back(path);
        return shell::Unit();
    };
};

TEST_F(OpenVcard, WritesTheCardAndHandsItsPathToTheOpener) {
    ASSERT_TRUE(open_vcard_with("ann-lee.vcf", card, recorder));
    std::filesystem::path file = temporary.path() / "vell-contacts" / "ann-lee.vcf";
    EXPECT_EQ(read_file(file), card);
    EXPECT_EQ(opened, std::vector<std::string>{file.string()});

    // 30 bytes over a card of 49: if the file weren't cut first, 19 old bytes would follow the new
    // text.
    std::string second = "BEGIN:VCARD\nFN:Other\nEND:VCARD";
    ASSERT_TRUE(open_vcard_with("ann-lee.vcf", second, recorder));
    EXPECT_EQ(read_file(file), second);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(OpenVcard, BadInputTouchesNothing) {
    struct Case {
        std::string name;
        std::string card;
        const char* error;
    };
    // The second row is wrong in both name and text and gets the name's error, so the name is
    // checked first.
    const Case cases[] = {
        {".vcf", card, "not a vCard file name"},
        {"a b.vcf", "nonsense", "not a vCard file name"},
        {"a.vcf", "begin:vcard\nEND:VCARD", "not a vCard"},
        {"a.vcf", "BEGIN:VCARD" + std::string(65536, 'x'), "not a vCard"},
    };
    for (const Case& c : cases) {
        auto answer = open_vcard_with(c.name, c.card, recorder);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(std::filesystem::exists(temporary.path() / "vell-contacts"));
}

TEST_F(OpenVcard, FailuresAnswerTheSystemOrTheOpenerText) {
    std::ofstream(temporary.path() / "vell-contacts") << "in the way";
    auto blocked = open_vcard_with("a.vcf", card, recorder);
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.error().find(" (os error "), std::string::npos) << blocked.error();
    EXPECT_EQ(blocked.error().find(temporary.path().string()), std::string::npos);  // no path
    std::filesystem::remove(temporary.path() / "vell-contacts");

    SystemOpener refusing = [](const std::string&) { return shell::Unit(shell::fail("no application for this file")); };
    EXPECT_EQ(open_vcard_with("a.vcf", card, refusing).error(), "no application for this file");
}

// The card goes to the desktop through the platform backend, as a file: address with its path
// percent-encoded; the backend's desktop opener is the one every address of the program takes.
TEST_F(OpenVcard, HandsTheWrittenCardToTheDesktopAsAFileAddress) {
    shell::testing::HeadlessApp headless{shell::Builder()};
    auto answer = open_vcard(headless.app(), "ann-lee.vcf", card);
    ASSERT_TRUE(answer) << answer.error();
    const std::string path = (temporary.path() / "vell-contacts/ann-lee.vcf").string();
    EXPECT_EQ(read_file(path), card);
    std::string encoded;
    for (char c : path) encoded += c == ' ' ? std::string("%20") : std::string(1, c);
    EXPECT_EQ(headless.backend().desktop_requests(), std::vector<std::string>{"open file://" + encoded});
    headless.backend().desktop_failure = "no application for this file";
    EXPECT_EQ(open_vcard(headless.app(), "ann-lee.vcf", card).error(), "no application for this file");
}

}  // namespace
}  // namespace vell::studio

namespace vell::studio {
namespace {

TEST_F(OpenVcard, NeverWritesThroughALinkAndKeepsTheFolderPrivate) {
    std::filesystem::path victim = temporary.path() / "victim.txt";
    std::ofstream(victim) << "precious";
    std::filesystem::path folder = temporary.path() / "vell-contacts";
    std::filesystem::create_directories(folder);
    // Opened to everyone first, so the mode check below proves that a folder already there is
    // narrowed, not just a new one.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    std::filesystem::create_symlink(victim, folder / "ann.vcf");
    auto answer = open_vcard_with("ann.vcf", card, recorder);
    ASSERT_FALSE(answer);
    // Linux text for ELOOP: the write stops at the link itself and its target keeps its bytes.
    EXPECT_EQ(answer.error(), "Too many levels of symbolic links (os error 40)");
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_TRUE(opened.empty());
    auto mode = std::filesystem::status(folder).permissions();
    EXPECT_EQ(mode & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);

    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(temporary.path() / "elsewhere");
    // Now the folder is the link. It must be refused although it leads to a real directory, or the
    // card would land in elsewhere.
    std::filesystem::create_directory_symlink(temporary.path() / "elsewhere", folder);
    EXPECT_EQ(open_vcard_with("ann.vcf", card, recorder).error(), "Not a directory (os error 20)");
    EXPECT_FALSE(std::filesystem::exists(temporary.path() / "elsewhere/ann.vcf"));
}

}  // namespace
}  // namespace vell::studio
