// Runner control with real processes: the test's own runner script, run by the real node
// through a "node" placed in the first search folder, $HOME/.local/bin.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "runner/child_process.h"
#include "runner/machine_name.h"
#include "runner/node_search.h"
#include "runner/runner_commands.h"
#include "secrets/provider_keys.h"
#include "runner/stray_runner.h"
#include "runner_process_lock.h"
#include "temporary_home.h"

namespace vell {
namespace {

using shell::Json;

const std::string script_head = R"(import { appendFileSync } from 'node:fs';
const [command, ...rest] = process.argv.slice(2);
appendFileSync(process.env.HOME + '/calls', JSON.stringify({ command, path: process.env.PATH, rest }) + '\n');
)";
const std::string registers = "if (command === 'register') process.exit(0);\n";
const std::string keeps_running =
    "if (command === 'run') { console.log('runner up'); console.error('runner note'); setInterval(() => {}, 1 << 30); }\n";

std::filesystem::path real_node() {
    for (const char* candidate : {"/usr/bin/node", "/usr/local/bin/node", "/bin/node"})
        if (std::filesystem::exists(candidate)) return candidate;
    return {};
}

std::filesystem::path real_pgrep() {
    for (const char* candidate : {"/usr/bin/pgrep", "/bin/pgrep", "/usr/local/bin/pgrep"})
        if (std::filesystem::exists(candidate)) return candidate;
    return {};
}

std::string extended_regex_literal(const std::string& text) {
    std::string literal;
    for (char c : text) {
        if (std::string_view(R"(\.[]()*+?{}|^$)").find(c) != std::string_view::npos) literal += '\\';
        literal += c;
    }
    return literal;
}

template <class Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class RunnerControl : public testing::TemporaryHome {
protected:
    void SetUp() override {
        TemporaryHome::SetUp();
        lock_.emplace();
        ASSERT_TRUE(lock_->held());
        ASSERT_FALSE(real_node().empty()) << "node is needed for these tests";
        std::filesystem::create_directories(home() / ".local/bin");
        std::filesystem::create_symlink(real_node(), home() / ".local/bin/node");
        places_ = {home() / "runner" / "vell-runner.mjs", node_search_dirs()};
        narrow_the_process_search();
        ASSERT_EQ(find_stray_runner(), std::nullopt) << "another runner of this test is running";
    }
    void TearDown() override {
        if (saved_path_) ::setenv("PATH", saved_path_->c_str(), 1);
        if (state_.child) state_.child->kill_and_wait();
        for (pid_t pid : strays_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        lock_.reset();
        TemporaryHome::TearDown();
    }

    // The product's process search sees every runner on the machine, and a runner of the
    // program or of another test may be running anywhere. A "pgrep" found first on PATH refuses
    // any arguments but the product's, then runs the real pgrep with the product's pattern
    // narrowed to this test's own script, so only this test's runners are found.
    void narrow_the_process_search() {
        ASSERT_FALSE(real_pgrep().empty()) << "pgrep is needed for these tests";
        std::filesystem::path tool = home() / "bin" / "pgrep";
        write(tool, "#!/bin/sh\n"
                    "[ \"$#\" = 2 ] && [ \"$1\" = -f ] && [ \"$2\" = 'vell-runner.mjs run' ] || "
                    "{ echo \"unexpected arguments: $*\" >&2; exit 2; }\n"
                    "exec '" + real_pgrep().string() + "' -f -- '" +
                        extended_regex_literal(places_.script.string() + " run") + "'\n");
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
        if (const char* path = std::getenv("PATH")) saved_path_ = path;
        ::setenv("PATH", ((home() / "bin").string() + ":" + saved_path_.value_or("/usr/bin:/bin")).c_str(), 1);
    }

    void script(const std::string& body) { write(places_.script, script_head + body); }
    std::string calls() const { return read(home() / "calls"); }
    std::string call_line(const std::string& command, const std::vector<std::string>& rest) const {
        return Json{{"command", command}, {"rest", rest}, {"path", path_value_of(places_.node_dirs)}}.dump() + "\n";
    }
    bool alive(pid_t pid) const { return ::kill(pid, 0) == 0; }

    // A runner this program did not start, as another instance or a person would.
    pid_t start_stray() {
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        auto child = start_child({(home() / ".local/bin/node").string(), {places_.script.string(), "run"}, std::nullopt},
                                 null, null);
        ::close(null);
        EXPECT_TRUE(child.has_value());
        pid_t pid = static_cast<pid_t>(child->id());
        strays_.push_back(pid);
        return pid;
    }

    RunnerState state_{.key_names = provider_key_names};
    RunnerPlaces places_;
    std::vector<pid_t> strays_;
    std::optional<testing::RunnerProcessLock> lock_;
    std::optional<std::string> saved_path_;
};

TEST_F(RunnerControl, FreshDeviceStatus) {
    RunnerStatus status = runner_status(state_);
    EXPECT_FALSE(status.paired);
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.pid, std::nullopt);
    EXPECT_FALSE(status.managed);
    EXPECT_EQ(status.name, machine_name());
    EXPECT_EQ(status.runner_id, std::nullopt);
    EXPECT_TRUE(status.keys.empty());
    EXPECT_EQ(status.log_tail, "");  // no log folder: not even the warning line
    EXPECT_EQ(runner_status_json(status).dump(),
              "{\"paired\":false,\"running\":false,\"pid\":null,\"managed\":false,\"name\":\"" + status.name +
                  "\",\"runner_id\":null,\"keys\":[],\"log_tail\":\"\"}");
}

TEST_F(RunnerControl, StartRegistersThenKeepsTheRunnerAsItsChild) {
    script(registers + keeps_running);
    write_settings(R"({"refresh_token": "t", "runner_name": "desk", "runner_id": "r-1",
                       "providers": {"openai": "sk-secret", "Anthropic": "", "notion": 5}})");
    auto started = start_runner(state_, places_, std::nullopt);
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(state_.child);
    EXPECT_TRUE(std::filesystem::exists(log_file().parent_path())) << "the missing log folder is created";
    ASSERT_TRUE(eventually([&] {
        std::string log = read(log_file());
        return log.find("runner up") != std::string::npos && log.find("runner note") != std::string::npos;
    }));

    RunnerStatus status = runner_status(state_);
    EXPECT_TRUE(status.paired);
    EXPECT_TRUE(status.running);
    EXPECT_EQ(status.pid, state_.child->id());
    EXPECT_TRUE(status.managed);
    EXPECT_EQ(status.name, "desk");
    EXPECT_EQ(status.runner_id, "r-1");
    EXPECT_EQ(status.keys, (std::vector<std::string>{"Anthropic", "notion", "openai"}));
    EXPECT_EQ(status.log_tail, log_tail_of(read(log_file())));
    EXPECT_NE(status.log_tail.find("runner up"), std::string::npos);
    EXPECT_EQ(status.log_tail.find("sk-secret"), std::string::npos);
    EXPECT_EQ(calls(), call_line("register", {machine_name()}) + call_line("run", {}));
}

TEST_F(RunnerControl, StartForASpacePassesIt) {
    script(registers + keeps_running);
    ASSERT_TRUE(start_runner(state_, places_, "space-1"));
    ASSERT_TRUE(eventually([&] { return calls().find("\"run\"") != std::string::npos; }));
    EXPECT_EQ(calls(), call_line("register", {machine_name(), "--space", "space-1"}) + call_line("run", {}));
}

TEST_F(RunnerControl, FailedRegistrationAnswersItsTrimmedErrorOutput) {
    script("if (command === 'register') { process.stderr.write('  this device is not paired \\n'); process.exit(1); }\n");
    EXPECT_EQ(start_runner(state_, places_, std::nullopt), shell::fail("this device is not paired"));
    EXPECT_FALSE(state_.child);
    EXPECT_EQ(serve_runner(places_, "s"), shell::fail("this device is not paired"));
}

TEST_F(RunnerControl, SilentFailedRegistrationAnswersAnEmptyText) {
    script("if (command === 'register') process.exit(3);\n");
    EXPECT_EQ(start_runner(state_, places_, std::nullopt), shell::fail(""));
    EXPECT_FALSE(state_.child);
}

TEST_F(RunnerControl, HeldChildThatEndedIsForgotten) {
    script(registers + "if (command === 'run') process.exit(0);\n");
    ASSERT_TRUE(start_runner(state_, places_, std::nullopt));
    pid_t pid = static_cast<pid_t>(state_.child->id());
    ASSERT_TRUE(eventually([&] { return !runner_status(state_).managed; }));
    EXPECT_FALSE(state_.child);
    RunnerStatus status = runner_status(state_);
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.pid, std::nullopt);
    EXPECT_FALSE(alive(pid));  // reaped, not left as a zombie
}

TEST_F(RunnerControl, SecondStartWhileOwnChildRuns) {
    script(registers + keeps_running);
    ASSERT_TRUE(start_runner(state_, places_, std::nullopt));
    uint32_t first = state_.child->id();
    EXPECT_EQ(start_runner(state_, places_, std::nullopt), shell::fail("a runner is already running on this machine"));
    EXPECT_EQ(state_.child->id(), first);
}

TEST_F(RunnerControl, StopEndsTheHeldChildAndWaitsForIt) {
    script(registers + keeps_running);
    ASSERT_TRUE(start_runner(state_, places_, std::nullopt));
    pid_t pid = static_cast<pid_t>(state_.child->id());
    RunnerStatus status = runner_stop(state_);
    EXPECT_FALSE(state_.child);
    EXPECT_FALSE(status.running);
    EXPECT_FALSE(status.managed);
    EXPECT_FALSE(alive(pid));
}

TEST_F(RunnerControl, StrayRunnerIsFoundAndAskedToEnd) {
    script(registers + keeps_running);
    pid_t stray = start_stray();
    RunnerStatus status = runner_status(state_);
    EXPECT_TRUE(status.running);
    EXPECT_FALSE(status.managed);
    EXPECT_EQ(status.pid, static_cast<uint32_t>(stray));
    EXPECT_EQ(start_runner(state_, places_, std::nullopt), shell::fail("a runner is already running on this machine"));

    runner_stop(state_);
    int wait_status = 0;
    ASSERT_EQ(::waitpid(stray, &wait_status, 0), stray);
    strays_.clear();
    EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGTERM) << "ended by the kill tool";
    EXPECT_FALSE(runner_status(state_).running);
}

TEST_F(RunnerControl, StopWithNothingRunningAnswersTheStatus) {
    RunnerStatus status = runner_stop(state_);
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.pid, std::nullopt);
}

TEST_F(RunnerControl, EndingAtExitKillsTheHeldChild) {
    script(registers + keeps_running);
    ASSERT_TRUE(start_runner(state_, places_, std::nullopt));
    pid_t pid = static_cast<pid_t>(state_.child->id());
    end_runner_child(state_);
    EXPECT_FALSE(state_.child);
    int wait_status = 0;
    ASSERT_EQ(::waitpid(pid, &wait_status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGKILL);
}

TEST_F(RunnerControl, MissingScript) {
    const std::string expected = "runner script not found at " + places_.script.string();
    EXPECT_EQ(start_runner(state_, places_, std::nullopt), shell::fail(expected));
    EXPECT_EQ(serve_runner(places_, "s"), shell::fail(expected));
    EXPECT_FALSE(std::filesystem::exists(home() / "calls"));
}

TEST_F(RunnerControl, NoNodeAnywhere) {
    script(registers + keeps_running);
    places_.node_dirs = {home() / "empty", home() / "also-empty"};
    const std::string expected =
        "Node.js 24 is needed to run agents on this Mac: install it from nodejs.org, then start again";
    EXPECT_EQ(start_runner(state_, places_, std::nullopt), shell::fail(expected));
    EXPECT_EQ(serve_runner(places_, "s"), shell::fail(expected));
    EXPECT_FALSE(state_.child);
}

TEST_F(RunnerControl, ServeWithAnEmptySpacePassesAnEmptyArgument) {
    script(registers + keeps_running);
    ASSERT_TRUE(serve_runner(places_, ""));
    EXPECT_EQ(calls(), call_line("register", {machine_name(), "--space", ""}));
    EXPECT_FALSE(state_.child);
}

TEST_F(RunnerControl, PairingStoresTheSessionAsReceivedAndKeepsOtherMembers) {
    write_settings(R"({"runner_id": "r-9", "page_hosts": ["a.example"], "custom": 12345678901234})");
    ASSERT_TRUE(runner_pair("", "", "", ""));
    EXPECT_EQ(Json::parse(settings()), (Json{{"anon_key", ""}, {"custom", 12345678901234}, {"page_hosts", {"a.example"}},
                                             {"refresh_token", ""}, {"runner_id", "r-9"},
                                             {"runner_name", machine_name()}, {"url", ""}, {"user_id", ""}}));
    EXPECT_TRUE(runner_status(state_).paired);
}

}  // namespace
}  // namespace vell
