/*
 * Checks the settings file from both sides: raw bytes put on disk are read back as Json, and
 * documents handed to the writer are compared with the exact text and permission bits they leave.
 * The tests on files share one piece of state, the HOME variable, from which the settings path is
 * worked out and which one test changes itself. The rules of the text form are tested apart from
 * the disk, on settings_text and parse_settings_text. One test also changes the file-size limit
 * and a signal handler of the whole process, and puts both back before it checks results.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "runner/home_folder.h"
#include "runner/runner_settings.h"
#include "runner/settings_text.h"
#include "temporary_home.h"

namespace vell {
namespace {

using shell::Json;
using Settings = testing::TemporaryHome;

struct ReadCase {
    const char* what;
    std::string file;
    Json expected;
};

// Only one complete object, with nothing but white space around it, is read as itself. Another
// kind of root and a damaged file give the same empty object, so a caller cannot tell them apart
// from this result. With a repeated key the last value wins.
TEST_F(Settings, FileContentsReadAsTheirObjectOrTheEmptyObject) {
    const ReadCase cases[] = {
        {"an array root", "[]", Json::object()},
        {"a null root", "null", Json::object()},
        {"a number root", "42", Json::object()},
        {"a text root", "\"refresh_token\"", Json::object()},
        {"text after the closing brace", "{\"a\": 1} x", Json::object()},
        {"a second value", "{\"a\": 1}{}", Json::object()},
        {"white space around", " \n\t{\"a\": 1}\r\n ", Json{{"a", 1}}},
        {"an invalid byte in a text", "{\"a\": \"\xff\"}", Json::object()},
        {"an invalid byte outside texts", "{\"a\": 1}\xff", Json::object()},
        {"a byte order mark", "\xEF\xBB\xBF{\"a\": 1}", Json::object()},
        {"the empty file", "", Json::object()},
        {"a repeated key", "{\"a\": 1, \"b\": 2, \"a\": \"last\"}", Json{{"a", "last"}, {"b", 2}}},
        {"unknown members", "{\"zz\": {\"deep\": [1, null]}, \"x\": true}", Json{{"x", true}, {"zz", {{"deep", {1, nullptr}}}}}},
    };
    for (const ReadCase& c : cases) {
        write_settings(c.file);
        EXPECT_EQ(read_runner_settings(), c.expected) << c.what;
    }
}

TEST_F(Settings, ReadingWithoutAFileCreatesNothing) {
    EXPECT_EQ(read_runner_settings(), Json::object());
    // Checks the outer folder, because a read that made any part of the path would leave it
    // behind.
    EXPECT_FALSE(std::filesystem::exists(home() / ".config"));
}

struct FormCase {
    const char* what;
    Json document;
    std::string text;
};

TEST(SettingsText, WrittenForm) {
    const FormCase cases[] = {
        {"the empty object", Json::object(), "{}"},
        {"one member", Json{{"runner_name", "this-mac"}}, "{\n  \"runner_name\": \"this-mac\"\n}"},
        {"byte order, upper case first",
         Json{{"refresh_token", "t"}, {"page_hosts", Json::array()}, {"Zeta", 1}},
         "{\n  \"Zeta\": 1,\n  \"page_hosts\": [],\n  \"refresh_token\": \"t\"\n}"},
        {"nesting", Json{{"providers", {{"notion", "k"}}}, {"page_hosts", {"a.example", "b.example"}}},
         "{\n  \"page_hosts\": [\n    \"a.example\",\n    \"b.example\"\n  ],\n  \"providers\": {\n    \"notion\": \"k\"\n  }\n}"},
        {"only required escapes", Json{{"t", "é \"q\" \\ \n\x01 /"}}, "{\n  \"t\": \"é \\\"q\\\" \\\\ \\n\\u0001 /\"\n}"},
        {"an empty nested object", Json{{"providers", Json::object()}}, "{\n  \"providers\": {}\n}"},
    };
    for (const FormCase& c : cases) EXPECT_EQ(settings_text(c.document), c.text) << c.what;
}

TEST(SettingsText, WholeNumbersPassThroughAs64BitIntegers) {
    // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992, and the low
    // value is the smallest signed 64-bit integer. The members already stand in byte order, so the
    // round trip can be compared as plain text.
    const std::string text = "{\n  \"big\": 9007199254740993,\n  \"float\": 1.5,\n  \"low\": -9223372036854775808\n}";
    EXPECT_EQ(settings_text(parse_settings_text(text)), text);
}

TEST_F(Settings, HomeFolderRule) {
    EXPECT_EQ(runner_settings_path(), home() / ".config/vell/runner.json");
    ::unsetenv("HOME");
    // An unset HOME and an empty one differ: unset falls back to the root folder, while empty is
    // taken as it is and gives a path relative to the working directory.
    EXPECT_EQ(home_dir(), "/");
    EXPECT_EQ(runner_settings_path(), "/.config/vell/runner.json");
    ::setenv("HOME", "", 1);
    EXPECT_EQ(runner_settings_path(), ".config/vell/runner.json");
    ::setenv("HOME", "/tmp/\xff", 1);
    // A HOME that is not valid UTF-8 is treated like an unset one.
    EXPECT_EQ(home_dir(), "/");
}

TEST_F(Settings, FirstWriteCreatesPrivateFolderAndFile) {
    ASSERT_TRUE(write_runner_settings(Json{{"runner_name", "this-mac"}}));
    EXPECT_EQ(settings(), "{\n  \"runner_name\": \"this-mac\"\n}");
    struct stat info;
    ASSERT_EQ(::stat(settings_file().c_str(), &info), 0);
    // The mask 07777 drops the file type from st_mode and keeps the permission, set-id and sticky
    // bits, so an unexpected one of these fails the test too.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(settings_file().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat((home() / ".config").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // Nothing but the document is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(settings_file().parent_path()), {}), 1);
}

TEST_F(Settings, RepeatedKeyIsWrittenOnce) {
    write_settings("{\"a\": 1, \"a\": 2}");
    ASSERT_TRUE(write_runner_settings(read_runner_settings()));
    // The duplicate is gone once the text has been read into a Json object, so the write stores
    // just the later value.
    EXPECT_EQ(settings(), "{\n  \"a\": 2\n}");
}

TEST_F(Settings, FolderThatCannotBeMadeAnswersTheSystemErrorText) {
    // A regular file in place of .config makes the system refuse to create anything below it, and
    // that error has to reach the caller as text.
    write(home() / ".config", "a file where the folder belongs");
    EXPECT_EQ(write_runner_settings(Json::object()), shell::fail("Not a directory (os error 20)"));
}

// A write cut off by the system after a few bytes (the file-size limit) must leave the pairing
// and the keys as they were.
TEST_F(Settings, WriteThatFailsMidwayKeepsThePreviousDocument) {
    const Json previous{{"refresh_token", "secret"}, {"providers", {{"openai", "sk-1"}}}};
    ASSERT_TRUE(write_runner_settings(previous));
    const std::string before = settings();

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the file-size limit raises SIGXFSZ, which by default ends the process. While it
    // is ignored, the write fails with error 27 instead and the code under test can answer it.
    auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The new
    // document takes 225 bytes as text, so a limit of 16 cuts it off near its start.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    shell::Unit written = write_runner_settings(Json{{"refresh_token", std::string(200, 'x')}});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored before the checks, since the limit holds for every file this
    // process writes, including a test log.
    std::signal(SIGXFSZ, saved_handler);

    EXPECT_EQ(written, shell::fail("File too large (os error 27)"));
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(read_runner_settings(), previous);
    // A count of one shows that the failed write left no partial file beside the settings.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(settings_file().parent_path()), {}), 1);
    struct stat info;
    ASSERT_EQ(::stat(settings_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// The modes are set with chmod because the umask would filter those given at creation. Writing
// must tighten a folder from 0755 to 0700 and a file from 0644 to 0600, not just create new ones
// privately.
TEST_F(Settings, ExistingFolderIsMadePrivate) {
    std::filesystem::create_directories(settings_file().parent_path());
    ::chmod(settings_file().parent_path().c_str(), 0755);
    write_settings("{}");
    ::chmod(settings_file().c_str(), 0644);
    ASSERT_TRUE(write_runner_settings(Json{{"a", 1}}));
    struct stat info;
    ASSERT_EQ(::stat(settings_file().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(settings_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace vell
