/*
 * Checks how raw parts sent with headers are stored under .vell/studio/sessions in the home
 * folder. The first tests take the pieces one at a time: folder names, file names, header values
 * and the choice of the home folder. The StudioWrite fixture then sends bodies through the full
 * command and reads the files back. A request passes from headers to names to the kind of body and
 * then to the disk, so a refusal in the first three steps leaves no .vell folder behind.
 */
#include "studio/studio_write.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../net/temporary_folder.h"

namespace vell::studio {
namespace {

using testing::ScopedVariable;
using testing::TemporaryFolder;

// Reads in binary so that the comparison is byte for byte. A missing file reads as empty, which is
// why the test of empty bodies also asks whether the file exists.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

shell::RawBody part(std::string bytes, Headers headers) {
    return shell::RawBody{std::vector<uint8_t>(bytes.begin(), bytes.end()), std::move(headers)};
}

Headers headers_for(std::string folder, std::string file, std::optional<std::string> append = std::nullopt) {
    Headers headers{{"x-studio-folder", std::move(folder)}, {"x-studio-file", std::move(file)}};
    if (append) headers["x-studio-append"] = *append;
    return headers;
}

TEST(StudioNames, FolderIsTheStartTimeInNineteenBytes) {
    struct Case {
        const char* name;
        bool ok;
    };
    // Ten bytes of date, a T and eight of time make 19; the rows with 18 and 20 bytes fail on
    // either side. Digits are checked by place, not by range.
    const Case cases[] = {
        {"2026-12-21T20-39-04", true},
        {"9999-99-99T99-99-99", true},  // digits, not a real date
        {"2026-12-21T20:39:04", false},
        {"2026-12-21 20-39-04", false},
        {"2026-12-21T20-39-0", false},
        {"2026-12-21T20-39-045", false},
        {"2026-12-2aT20-39-04", false},
        {"../../../../../etc", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_session_folder_name(c.name), c.ok) << c.name;
}

TEST(StudioNames, FileIsOneOfTenNames) {
    // session.json plus mic, screen and camera with three endings each: 1 + 3 * 3 = 10. Case
    // counts, and a trailing space is part of the name.
    for (const char* name : {"session.json", "mic.mp4", "mic.m4a", "mic.webm", "screen.mp4", "screen.m4a",
                             "screen.webm", "camera.mp4", "camera.m4a", "camera.webm"})
        EXPECT_TRUE(is_studio_file_name(name)) << name;
    for (const char* name : {"Mic.mp4", "mic.MP4", "mic.ogg", "mic", "mic.mp4 ", "session.JSON", "other.json",
                             "screenmp4", "../mic.mp4", ""})
        EXPECT_FALSE(is_studio_file_name(name)) << name;
}

TEST(StudioHeaders, AcceptOnlyVisibleAsciiAndTabs) {
    // A value with a byte outside ASCII or a line feed is reported as if the header were absent,
    // while an empty value counts as present.
    Headers headers{{"x-a", "ok value\t"}, {"x-b", "caf\xC3\xA9"}, {"x-c", ""}, {"x-d", "a\nb"}};
    EXPECT_EQ(header_str(headers, "x-a").value(), "ok value\t");
    EXPECT_EQ(header_str(headers, "x-b").error(), "missing header x-b");
    EXPECT_EQ(header_str(headers, "x-c").value(), "");
    EXPECT_EQ(header_str(headers, "x-d").error(), "missing header x-d");
    EXPECT_EQ(header_str(headers, "x-e").error(), "missing header x-e");
}

TEST(StudioSessionsDir, HomeElseUserProfileElseRoot) {
    {
        ScopedVariable home("HOME", "/home/ann");
        ScopedVariable profile("USERPROFILE", "/profile");
        EXPECT_EQ(studio_sessions_dir(), "/home/ann/.vell/studio/sessions");
    }
    {
        ScopedVariable home("HOME", nullptr);
        ScopedVariable profile("USERPROFILE", "/profile");
        EXPECT_EQ(studio_sessions_dir(), "/profile/.vell/studio/sessions");
    }
    {
        // The byte FF can't occur in UTF-8, so this HOME is passed over like an unset one; with no
        // profile either, the path starts at the root.
        ScopedVariable home("HOME", "/home/\xFF");
        ScopedVariable profile("USERPROFILE", nullptr);
        EXPECT_EQ(studio_sessions_dir(), "/.vell/studio/sessions");
    }
}

class StudioWrite : public ::testing::Test {
protected:
    TemporaryFolder home;
    ScopedVariable home_variable{"HOME", home.path().c_str()};
    // Just a path: nothing is created here, so tests can tell whether the command made the folder.
    std::filesystem::path folder = home.path() / ".vell/studio/sessions/2026-12-21T20-39-04";

    shell::Result<std::string> write(std::string bytes, Headers headers) {
        return studio_write(shell::InvokeBody(part(std::move(bytes), std::move(headers))));
    }
};

TEST_F(StudioWrite, AppendsPartsAndReplacesWithoutTheFlag) {
    auto path = write("one", headers_for("2026-12-21T20-39-04", "mic.webm", "1"));
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, (folder / "mic.webm").string());
    ASSERT_TRUE(write("two", headers_for("2026-12-21T20-39-04", "mic.webm", "1")));
    // The same part sent again is appended again; there is no check for repeats.
    ASSERT_TRUE(write("two", headers_for("2026-12-21T20-39-04", "mic.webm", "1")));
    EXPECT_EQ(read_file(folder / "mic.webm"), "onetwotwo");

    // The flag is exactly 1. Other values, even 1 with a space beside it, replace the file, so
    // each round reads back its own text alone.
    for (const char* other : {"0", "yes", " 1", "1 "}) {
        ASSERT_TRUE(write(std::string("new") + other, headers_for("2026-12-21T20-39-04", "mic.webm", other)));
        EXPECT_EQ(read_file(folder / "mic.webm"), std::string("new") + other);
    }
    ASSERT_TRUE(write("{}", headers_for("2026-12-21T20-39-04", "session.json")));
    EXPECT_EQ(read_file(folder / "session.json"), "{}");
}

TEST_F(StudioWrite, EmptyBodies) {
    ASSERT_TRUE(write("abc", headers_for("2026-12-21T20-39-04", "screen.mp4")));
    // An empty part appended changes nothing, an empty part without the flag cuts the file to zero
    // bytes, and one sent for a file not yet there creates it.
    ASSERT_TRUE(write("", headers_for("2026-12-21T20-39-04", "screen.mp4", "1")));
    EXPECT_EQ(read_file(folder / "screen.mp4"), "abc");
    ASSERT_TRUE(write("", headers_for("2026-12-21T20-39-04", "screen.mp4")));
    EXPECT_TRUE(std::filesystem::exists(folder / "screen.mp4"));
    EXPECT_EQ(read_file(folder / "screen.mp4"), "");
    ASSERT_TRUE(write("", headers_for("2026-12-21T20-39-04", "camera.m4a", "1")));
    EXPECT_TRUE(std::filesystem::exists(folder / "camera.m4a"));
}

TEST_F(StudioWrite, BinaryBytesArriveUnchanged) {
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end.
    std::string bytes("\x00\xFF\x1A\r\n\x80", 6);
    ASSERT_TRUE(write(bytes, headers_for("2026-12-21T20-39-04", "camera.webm")));
    EXPECT_EQ(read_file(folder / "camera.webm"), bytes);
}

TEST_F(StudioWrite, ChecksComeInOrderAndTouchNothing) {
    struct Case {
        Headers headers;
        const char* error;
    };
    // The first row lacks both headers and is told about the folder, so that one is read first.
    // The pair of names is judged last and quoted whole, as folder/file.
    const Case cases[] = {
        {{}, "missing header x-studio-folder"},
        {{{"x-studio-file", "mic.mp4"}}, "missing header x-studio-folder"},
        {{{"x-studio-folder", "2026-12-21T20-39-\xC3\xA9"}, {"x-studio-file", "mic.mp4"}}, "missing header x-studio-folder"},
        {{{"x-studio-folder", "2026-12-21T20-39-04"}}, "missing header x-studio-file"},
        {headers_for("2026-12-21T20:39:04", "mic.mp4"), "not a studio file: 2026-12-21T20:39:04/mic.mp4"},
        {headers_for("2026-12-21T20-39-04", "Mic.mp4"), "not a studio file: 2026-12-21T20-39-04/Mic.mp4"},
        {headers_for("2026-12-21T20-39-04", "mic.ogg"), "not a studio file: 2026-12-21T20-39-04/mic.ogg"},
        {headers_for("..", "session.json"), "not a studio file: ../session.json"},
    };
    for (const Case& c : cases) {
        auto answer = write("x", c.headers);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
    }
    EXPECT_FALSE(std::filesystem::exists(home.path() / ".vell"));
}

TEST_F(StudioWrite, JsonArgumentsAreRefusedAfterTheNameChecks) {
    // A JSON body carries no headers: its key of the same name isn't taken for one. The calls
    // below pass headers separately to get past that check.
    auto answer = studio_write(shell::InvokeBody(shell::Json{{"x-studio-folder", "2026-12-21T20-39-04"}}));
    EXPECT_EQ(answer.error(), "missing header x-studio-folder");
    auto with_headers = studio_write_request(headers_for("2026-12-21T20-39-04", "mic.mp4", "1"),
                                             shell::InvokeBody(shell::Json::object()));
    EXPECT_EQ(with_headers.error(), "the part must be sent as raw bytes");
    auto bad_name_first = studio_write_request(headers_for("2026-12-21T20-39-04", "mic.aac"),
                                               shell::InvokeBody(shell::Json::object()));
    EXPECT_EQ(bad_name_first.error(), "not a studio file: 2026-12-21T20-39-04/mic.aac");
    EXPECT_FALSE(std::filesystem::exists(home.path() / ".vell"));
}

TEST_F(StudioWrite, AFileWhereTheFolderShouldBeGivesTheFolderPathAndTheSystemText) {
    std::filesystem::create_directories(folder.parent_path());
    std::ofstream(folder) << "in the way";
    auto answer = write("x", headers_for("2026-12-21T20-39-04", "mic.mp4"));
    ASSERT_FALSE(answer);
    // Just the form is checked (path, colon, system text and number), not which error the system
    // chose.
    EXPECT_TRUE(answer.error().starts_with(folder.string() + ": ")) << answer.error();
    EXPECT_TRUE(answer.error().ends_with(")")) << answer.error();
    EXPECT_NE(answer.error().find(" (os error "), std::string::npos) << answer.error();
    EXPECT_EQ(read_file(folder), "in the way");
}

TEST_F(StudioWrite, AFolderWhereTheFileShouldBeGivesTheFilePath) {
    std::filesystem::create_directories(folder / "mic.mp4");
    auto answer = write("x", headers_for("2026-12-21T20-39-04", "mic.mp4"));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), (folder / "mic.mp4").string() + ": Is a directory (os error 21)");
}

// Stands outside the fixture, which would set HOME.
TEST(StudioWriteHome, WithoutHomeTheFolderLiesUnderUserProfile) {
    TemporaryFolder profile;
    ScopedVariable home("HOME", nullptr);
    ScopedVariable user_profile("USERPROFILE", profile.path().c_str());
    auto path = studio_write(shell::InvokeBody(part("x", headers_for("2026-12-21T20-39-04", "mic.mp4"))));
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, (profile.path() / ".vell/studio/sessions/2026-12-21T20-39-04/mic.mp4").string());
}

}  // namespace
}  // namespace vell::studio

namespace vell::studio {
namespace {

TEST_F(StudioWrite, AFailedWriteGivesTheFilePathAndTheSystemText) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    std::filesystem::create_directories(folder);
    // Opening /dev/full works but writing to it fails with ENOSPC, so the error comes from the
    // write and not from the open. The command follows the link and still names the path inside
    // the session folder.
    std::filesystem::create_symlink("/dev/full", folder / "screen.webm");
    auto answer = write("part", headers_for("2026-12-21T20-39-04", "screen.webm", "1"));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), (folder / "screen.webm").string() + ": No space left on device (os error 28)");
}

}  // namespace
}  // namespace vell::studio
