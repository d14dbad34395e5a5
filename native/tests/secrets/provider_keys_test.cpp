/*
 * Runs the provider key commands against real files in a temporary home and checks the settings
 * JSON, the log and the error texts they leave behind. A test writes runner.json, calls one
 * command and then reads the files back. The warning slot behind warn_once outlives a single test,
 * so tests that expect a warning first fill it with another text and then delete the log. The last
 * two tests use a slot of their own and need no files.
 */
#include <thread>
#include <vector>

#include "../runner/temporary_home.h"
#include "runner/runner_log.h"
#include "secrets/key_commands.h"
#include "secrets/keychain_flag.h"
#include "secrets/provider_keys.h"
#include "secrets/warn_once.h"

namespace vell {
namespace {

using shell::Json;
using Keys = testing::TemporaryHome;

// The log line from its ninth character on. The first 8 characters vary, so the test below checks
// only their number and the colons at index 2 and 5.
const std::string warning_line_end =
    " app: no macOS keychain on this system \u2014 the provider keys are read from and kept in runner.json\n";

struct SetKeyCase {
    const char* what;
    std::string before;  // file text; empty for no file
    std::string name, value;
    Json after;
};

TEST_F(Keys, SetKeyStoresTrimmedRemovesBlankAndKeepsTheRest) {
    // The value is trimmed but the name is not: " \tsk-1 \n" is stored as "sk-1", while " notion"
    // becomes a second member beside "notion". A value that trims to nothing removes the member,
    // and the providers object is written even if it ends up empty.
    const SetKeyCase cases[] = {
        {"trimmed", "", "openai", " \tsk-1 \n", Json{{"providers", {{"openai", "sk-1"}}}}},
        {"replaced", R"({"providers": {"openai": "old"}})", "openai", "new", Json{{"providers", {{"openai", "new"}}}}},
        {"blank removes", R"({"providers": {"openai": "old", "x": 1}})", "openai", "  ", Json{{"providers", {{"x", 1}}}}},
        {"removing an absent key", R"({"url": "u"})", "openai", "", Json{{"providers", Json::object()}, {"url", "u"}}},
        {"a name with a space is its own", R"({"providers": {"notion": "a"}})", " notion", "b",
         Json{{"providers", {{" notion", "b"}, {"notion", "a"}}}}},
        {"an empty name", "", "", "k", Json{{"providers", {{"", "k"}}}}},
        {"providers that are an array", R"({"providers": [1, 2]})", "notion", "k", Json{{"providers", {{"notion", "k"}}}}},
        {"a root that is not an object", "[]", "notion", "k", Json{{"providers", {{"notion", "k"}}}}},
        {"unknown members kept", R"({"zz": {"n": 12345678901234}, "refresh_token": "t"})", "a", "b",
         Json{{"providers", {{"a", "b"}}}, {"refresh_token", "t"}, {"zz", {{"n", 12345678901234}}}}},
    };
    for (const SetKeyCase& c : cases) {
        // The cases share one home, so the file of the previous case has to go; removing a file
        // that isn't there is no error.
        std::filesystem::remove(settings_file());
        if (!c.before.empty()) write_settings(c.before);
        EXPECT_EQ(runner_set_key(c.name, c.value), shell::Unit()) << c.what;
        // Comparing parsed JSON leaves spacing and member order out of the test.
        EXPECT_EQ(Json::parse(settings()), c.after) << c.what;
    }
}

TEST_F(Keys, SetKeyAnswersTheSystemErrorText) {
    // With a plain file in the place of the folder, nothing can be created below it, and the
    // system answers ENOTDIR, which is 20.
    write(home() / ".config", "not a folder");
    EXPECT_EQ(runner_set_key("openai", "k"), shell::fail("Not a directory (os error 20)"));
}

// A key is a string with something left after trimming, stored inside the providers object under
// exactly the asked name. Case counts, so "Notion" doesn't serve "notion".
TEST_F(Keys, WhatCountsAsAKey) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {R"({"providers": {"notion": " abc "}})", "abc"},
        {R"({"providers": {"notion": "   "}})", std::nullopt},
        {R"({"providers": {"notion": 5}})", std::nullopt},
        {R"({"providers": {"notion": null}})", std::nullopt},
        {R"({"providers": {"Notion": "k"}})", std::nullopt},
        {R"({"providers": ["notion"]})", std::nullopt},
        {R"({"notion": "k"})", std::nullopt},
    };
    for (const auto& [file, key] : cases) {
        write_settings(file);
        EXPECT_EQ(provider_key("notion"), key) << file;
        EXPECT_EQ(notion_available(), key.has_value()) << file;
    }
}

// Unlike provider_key, this neither trims nor filters: " x ", 1 and null all come back. Providers
// that are not an object give an empty object.
TEST_F(Keys, ReadProvidersCarriesEveryMemberAsStored) {
    write_settings(R"({"providers": {"b": 1, "a": " x ", "c": null}})");
    EXPECT_EQ(read_providers(), (Json{{"a", " x "}, {"b", 1}, {"c", nullptr}}));
    write_settings(R"({"providers": "text"})");
    EXPECT_EQ(read_providers(), Json::object());
}

TEST_F(Keys, FirstKeyReadWritesTheWarningOnce) {
    // Logging doesn't create its folder, so without this step there would be no line to find.
    std::filesystem::create_directories(log_file().parent_path());
    warn_once("an earlier warning");  // the slot remembers only the last text
    // The priming call may have logged a line itself; deleting the file leaves just what the three
    // reads below write.
    std::filesystem::remove(log_file());
    read_providers();
    provider_key("notion");
    notion_available();
    std::string log = read(log_file());
    // The exact length proves a single line, since a second one would add to it. It also makes the
    // indexing below valid.
    ASSERT_EQ(log.size(), 8 + warning_line_end.size()) << log;
    EXPECT_EQ(log.substr(8), warning_line_end);
    EXPECT_EQ(log[2], ':');
    EXPECT_EQ(log[5], ':');
}

TEST_F(Keys, NoLogFolderNoLineAndNothingCreated) {
    append_log_line("hello");
    EXPECT_FALSE(std::filesystem::exists(home() / "Library"));
}

struct FlagCase {
    const char* what;
    std::string file;
    bool warns;
};

// Only the JSON boolean true counts, not "true" or 1. The providers must be an object with at
// least one member, but its value doesn't matter: {"a": null} warns, although provider_key would
// not take null for a key.
TEST_F(Keys, KeychainFlagWarnsOnlyForTrueWithKeys) {
    std::filesystem::create_directories(log_file().parent_path());
    const FlagCase cases[] = {
        {"true with a key", R"({"runner_reads_keychain": true, "providers": {"a": null}})", true},
        {"true with no key", R"({"runner_reads_keychain": true, "providers": {}})", false},
        {"a text in place of the boolean", R"({"runner_reads_keychain": "true", "providers": {"a": "k"}})", false},
        {"the number one", R"({"runner_reads_keychain": 1, "providers": {"a": "k"}})", false},
        {"false", R"({"runner_reads_keychain": false, "providers": {"a": "k"}})", false},
        {"providers not an object", R"({"runner_reads_keychain": true, "providers": ["a"]})", false},
        {"no flag", R"({"providers": {"a": "k"}})", false},
    };
    for (const FlagCase& c : cases) {
        // Had an earlier test left the keychain text in the slot, the first case would stay silent
        // and fail.
        warn_once("an earlier warning");
        std::filesystem::remove(log_file());
        write_settings(c.file);
        check_keychain_flag();
        std::string log = read(log_file());
        EXPECT_EQ(log.ends_with(warning_line_end), c.warns) << c.what << ": " << log;
        EXPECT_EQ(settings(), c.file) << "the check changes nothing";
    }
}

TEST(LastWarning, RemembersOnlyTheLastText) {
    LastWarning slot;
    std::vector<std::string> lines;
    auto write = [&](std::string_view line) { lines.emplace_back(line); };
    // The first A is written and the second is not; B replaces it in the slot, so the next A is
    // written again and the last is not. Five calls give three lines.
    for (const char* text : {"A", "A", "B", "A", "A"}) slot.warn(text, write);
    const std::string end = " \u2014 the provider keys are read from and kept in runner.json";
    EXPECT_EQ(lines, (std::vector<std::string>{"A" + end, "B" + end, "A" + end}));
}

TEST(LastWarning, ThreadsWarningAtOnceWriteOnce) {
    LastWarning slot;
    std::atomic<int> written = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { slot.warn("same", [&](std::string_view) { ++written; }); });
    // The threads use slot and written by reference, so they must end before the count is read and
    // before both go out of scope.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(written, 1);
}

}  // namespace
}  // namespace vell
