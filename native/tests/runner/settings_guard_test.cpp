// runner.json as others may leave it: unreadable, replaced by a special file, written by
// several writers at once, or with a killed write's temporary file beside it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include "runner/runner_settings.h"
#include "runner/settings_text.h"
#include "shell/json_depth.h"
#include "temporary_home.h"

namespace vell {
namespace {

using shell::Json;
using Guard = testing::TemporaryHome;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

void add_key(Json& settings, const std::string& name) { settings["providers"][name] = "k"; }

struct UnreadableCase {
    const char* what;
    std::string bytes;
};

// Reading may treat such a file as empty, but a change must not write over it: the file stays
// byte for byte, and the answer names the file and says what to do.
TEST_F(Guard, AChangeNeverWritesOverAFileItCouldNotRead) {
    const std::string pairing = "{\"refresh_token\": \"secret\", \"providers\": {\"openai\": \"sk-1\"}";
    const UnreadableCase cases[] = {
        {"a truncated file", pairing},
        {"a trailing comma", pairing + ",}"},
        {"a byte order mark", "\xEF\xBB\xBF" + pairing + "}"},
        {"a number out of range", "{\"refresh_token\": \"secret\", \"n\": 1e400}"},
        {"invalid UTF-8", "{\"refresh_token\": \"secret\xff\"}"},
        {"nesting past the bound", "{\"refresh_token\": \"secret\", \"deep\": " + nested(100000) + "}"},
    };
    for (const UnreadableCase& c : cases) {
        write_settings(c.bytes);
        EXPECT_EQ(read_runner_settings(), Json::object()) << c.what;
        shell::Unit changed = change_runner_settings([](Json& settings) { add_key(settings, "notion"); });
        ASSERT_FALSE(changed) << c.what;
        EXPECT_TRUE(changed.error().starts_with(settings_file().string() + " cannot be read (")) << changed.error();
        EXPECT_TRUE(changed.error().ends_with("nothing was written to it: repair the file or move it away, then try again"))
            << changed.error();
        EXPECT_EQ(settings(), c.bytes) << c.what;
    }
}

// What the Part reads as the empty document and may replace: nothing in it can be lost.
TEST_F(Guard, EmptyFilesAndRootsThatAreNoObjectAreReplaced) {
    for (const char* bytes : {"", " \n", "[]", "null", "42", "\"text\""}) {
        write_settings(bytes);
        ASSERT_TRUE(change_runner_settings([](Json& settings) { add_key(settings, "notion"); })) << bytes;
        EXPECT_EQ(read_runner_settings(), (Json{{"providers", {{"notion", "k"}}}})) << bytes;
    }
}

TEST_F(Guard, SpecialFilesAreNeitherReadNorReplaced) {
    std::filesystem::create_directories(settings_file().parent_path());
    struct Special {
        const char* what;
        std::function<void()> make;
        const char* why;
    };
    const Special cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(settings_file().c_str(), 0600), 0); }, "not a regular file"},
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", settings_file()); }, "not a regular file"},
        {"a folder", [&] { std::filesystem::create_directory(settings_file()); }, "not a regular file"},
        {"a file past the size limit",
         [&] {
             write_settings("{}");
             std::filesystem::resize_file(settings_file(), runner_settings_size_limit + 1);
         },
         "larger than 16 MiB"},
    };
    for (const Special& c : cases) {
        std::filesystem::remove_all(settings_file());
        c.make();
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(read_runner_settings(), Json::object()) << c.what;
        EXPECT_EQ(read_runner_settings_text(), "") << c.what;
        shell::Unit changed = change_runner_settings([](Json& settings) { add_key(settings, "notion"); });
        ASSERT_FALSE(changed) << c.what;
        EXPECT_NE(changed.error().find(std::string("(") + c.why + ")"), std::string::npos) << changed.error();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.what;
    }
}

// Four writers each store 25 keys at once; each read-modify-write holds the lock, so no key is
// lost to another writer's write.
TEST_F(Guard, ConcurrentWritersLoseNoChange) {
    std::vector<std::jthread> writers;
    for (int writer = 0; writer < 4; ++writer)
        writers.emplace_back([writer] {
            for (int key = 0; key < 25; ++key) {
                std::string name = "w" + std::to_string(writer) + "-" + std::to_string(key);
                ASSERT_TRUE(change_runner_settings([&](Json& settings) { add_key(settings, name); }));
            }
        });
    writers.clear();
    EXPECT_EQ(read_runner_settings()["providers"].size(), 100u);
}

// Another program holding the lock (the runner script in the middle of its own change) is
// waited for; one that never lets go gets a text instead of a frozen caller.
TEST_F(Guard, ALockHeldElsewhereIsWaitedForThenAnswered) {
    std::filesystem::create_directories(settings_file().parent_path());
    const std::string lock = settings_file().string() + ".lock";
    pid_t holder = ::fork();
    if (holder == 0) {
        int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
        ::flock(fd, LOCK_EX);
        ::pause();
        ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto started = std::chrono::steady_clock::now();
    shell::Unit changed = change_runner_settings([](Json& settings) { add_key(settings, "notion"); });
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(changed, shell::fail(settings_file().string() + " is being changed by another program; try again"));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(change_runner_settings([](Json& settings) { add_key(settings, "notion"); }));
}

TEST_F(Guard, TemporaryFilesOfDeadWritersAreRemovedAtStart) {
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string stale = settings_file().string() + "." + std::to_string(dead) + ".tmp";
    const std::string live = settings_file().string() + "." + std::to_string(::getpid()) + ".tmp";
    write(stale, "{\"providers\": {\"removed\": \"sk-old\"}}");
    write(live, "{}");
    write_settings("{}");
    remove_stale_settings_saves();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(settings_file()));
}

// Levels past the indented ones are written compactly, so the text grows with the document,
// not with the square of its depth.
TEST(SettingsTextSize, DeepValuesAreWrittenInLinearSpace) {
    Json document = Json::object();
    for (int member = 0; member < 200; ++member) {
        Json* at = &document["m" + std::to_string(member)];
        for (std::size_t level = 0; level < shell::json_depth_limit - 2; ++level) {
            *at = Json::array({Json::array()});
            at = &(*at)[0];
        }
    }
    std::string text = settings_text(document);
    // Every level indented would be about 130 bytes of indentation per bracket here.
    EXPECT_LT(text.size(), 8 * document.dump().size());
    EXPECT_EQ(Json::parse(text), document);
}

}  // namespace
}  // namespace vell
