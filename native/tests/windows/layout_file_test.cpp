/*
 * Checks how the window layout reaches the disk and survives saves that fail or are killed. The
 * tests save through save_layout or replace_file in the fixture's folder, then read the file back
 * as text or as a parsed layout. Where a save has to fail or die, it runs in a forked child, and
 * the parent waits for that child before it looks at the file. The last test goes through
 * restore_windows, which clears leftover temporary files and opens the stored windows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "windows_fixture.h"

namespace vell::testing {
namespace {


// The file must hold exactly what layout_text gives, byte for byte, so nothing such as a final
// line feed may be added on the way to disk.
TEST_F(WindowsTest, SaveCreatesTheFolderAndWritesTheWrittenForm) {
    const Layout layout{.open = {geometry("vell-1", 100, 80, 1100, 760)}};
    save_layout(app(), layout);
    EXPECT_EQ(file(), backend().config_root() / "org.vell.test" / "windows.json");
    EXPECT_EQ(file_text(), layout_text(layout));
    // Nothing but the file is left in the folder.
    std::size_t entries = 0;
    // A temporary file left behind by the save would make this count 2.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file().parent_path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(WindowsTest, ASaveThatCannotWriteLeavesThePreviousFileReadable) {
    const Layout before{.open = {geometry("vell-1", 100, 80, 1100, 760)}};
    save_layout(app(), before);
    const auto folder = file().parent_path();
    // This is mode 0555: the folder can still be listed and entered, but an ordinary user cannot
    // create, rename or remove files in it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // A read-only folder does not stop root, so the save runs as an ordinary user then.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 2 keeps a failed change of user from passing as a finished save. The child
        // leaves through _exit so that it does not run the test program's exit handlers or flush
        // output buffers inherited from the parent.
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(2);
        // The child exits with 0 whether or not the save got through; the parent judges by the
        // file's content.
        save_layout(app(), Layout{.open = {geometry("vell-1", 1, 2, 3, 4), geometry("vell-2", 5, 6, 7, 8)}});
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Write permission comes back before the first assertion, so a failing check does not leave a
    // read-only folder behind.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(stored(), before);
}

// A file renamed into place brings its own mode with it, so the owner-only mode set between the
// two saves would be lost unless the save carried it over.
TEST_F(WindowsTest, ASaveKeepsTheFilesPermissions) {
    save_layout(app(), Layout{});
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    save_layout(app(), Layout{.open = {geometry("vell-1", 1, 2, 3, 4)}});
    EXPECT_EQ(std::filesystem::status(file()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Shows that the second save did replace the content; without this, a save that did nothing
    // would pass the permission check.
    EXPECT_EQ(stored().open.size(), 1u);
}

TEST_F(WindowsTest, ReplacingReportsWhyItFailedAndLeavesNoTemporaryFile) {
    save_layout(app(), Layout{});
    const auto folder = file().parent_path();
    // A folder in the file's place cannot be renamed over.
    std::filesystem::create_directory(folder / "dir");
    // Writing the temporary file can succeed here and the final step cannot, so the error has to
    // name the rename, and the cleanup after a failed rename is what the loop below checks.
    auto refused = replace_file(folder / "dir", "text");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("rename"), std::string::npos) << refused.error();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
}

// A save killed in the middle of writing: the old file must still read back whole.
TEST_F(WindowsTest, ASaveKilledWhileWritingLeavesThePreviousFileReadable) {
    const Layout before{.open = {geometry("vell-1", 100, 80, 1100, 760)}};
    save_layout(app(), before);
    const auto path = file();
    Layout big;
    // Twenty thousand entries make the write long enough for a kill to land inside it. They also
    // differ from the single old entry, so the two layouts cannot be confused.
    for (int i = 1; i <= 20000; ++i) big.open.push_back(geometry("vell-" + std::to_string(i), i, i, i, i, "thread"));
    // The text is built once before forking, so the child spends its time on writing and not on
    // formatting.
    const std::string text = layout_text(big);
    // The kill comes after 500, 2000, 3500 and 5000 microseconds in turn, to hit different stages
    // of the write.
    for (int attempt = 0; attempt < 4; ++attempt) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)replace_file(path, text);
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(500 + attempt * 1500));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child has been waited for, so nothing is still writing when the file is read.
        auto read = parse_layout(file_text());
        // Either the whole new layout or the whole old one, never a part.
        ASSERT_TRUE(read) << "attempt " << attempt;
        EXPECT_TRUE(*read == before || *read == big) << "attempt " << attempt;
        // If the child finished before the kill, the old layout is put back so that the next
        // attempt again starts from the small file.
        if (*read == big) save_layout(app(), before);
    }
}

// Saves killed mid-write leave their temporary file; the next start removes those of processes
// that are gone and leaves every other file, a live process's save included.
TEST_F(WindowsTest, StartRemovesTheTemporaryFilesOfSavesKilledEarlier) {
    save_layout(app(), Layout{.open = {geometry("vell-1", 100, 80, 1100, 760)}});
    const auto folder = file().parent_path();
    // The child ends at once and is waited for, which releases its process id; without the wait it
    // would stay a zombie and still hold the id.
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    const std::string names_removed[] = {"windows.json." + dead + ".tmp"};
    // Apart from the two live processes, these names come close to the pattern without matching
    // it. If the ended process was 4321, windows.json.4321.tmp goes, but 04321, -4321 and 4321x
    // stay, as do an empty number, one too large for 64 bits, another file's prefix and a further
    // suffix.
    const std::string names_kept[] = {"windows.json." + std::to_string(::getpid()) + ".tmp",
                                      "windows.json.1.tmp",  // init never ends
                                      "windows.json.0" + dead + ".tmp",
                                      "windows.json.-" + dead + ".tmp",
                                      "windows.json." + dead + "x.tmp",
                                      "windows.json..tmp",
                                      "windows.json.99999999999999999999.tmp",
                                      "runner.json." + dead + ".tmp",
                                      "windows.json." + dead + ".tmp.bak"};
    // The content is cut off like an interrupted save. Since windows.json itself is intact, the
    // restore still opens vell-1 from it.
    for (const auto& name : names_removed) std::ofstream(folder / name) << "{\"open\": [";
    for (const auto& name : names_kept) std::ofstream(folder / name) << "{\"open\": [";

    ASSERT_TRUE(restore_windows(app()));
    for (const auto& name : names_removed) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    for (const auto& name : names_kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_EQ(open_labels(), std::vector<std::string>{"vell-1"});
}

}  // namespace
}  // namespace vell::testing
