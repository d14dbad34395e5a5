// What the status reads from the files: the pairing test on the raw text, the name and runner
// id only when they are texts, the key names, and the log tail of a readable log.
#include "runner/machine_name.h"
#include "runner/runner_status.h"
#include "secrets/provider_keys.h"
#include "temporary_home.h"

namespace vell {
namespace {

using RunnerStatusFiles = testing::TemporaryHome;

struct FileCase {
    const char* what;
    std::string settings;
    bool paired;
    std::optional<std::string> name;  // none: the device name
    std::optional<std::string> runner_id;
    std::vector<std::string> keys;
};

TEST_F(RunnerStatusFiles, SettingsMembers) {
    const FileCase cases[] = {
        {"paired", R"({"refresh_token": "t", "runner_name": " Desk ", "runner_id": "r-1"})", true, " Desk ", "r-1", {}},
        {"an empty refresh token still pairs", R"({"refresh_token": ""})", true, std::nullopt, std::nullopt, {}},
        {"a key named refresh_token", R"({"providers": {"refresh_token": "x"}})", true, std::nullopt, std::nullopt,
         {"refresh_token"}},
        {"members that are not texts", R"({"runner_name": 5, "runner_id": 7})", false, std::nullopt, std::nullopt, {}},
        {"unparsable but naming the key", R"({"refresh_token": )", true, std::nullopt, std::nullopt, {}},
        {"not UTF-8", "{\"refresh_token\": \"\xff\"}", false, std::nullopt, std::nullopt, {}},
        {"key names in byte order, whatever their values", R"({"providers": {"b": null, "B": "", "a": 1}})", false,
         std::nullopt, std::nullopt, {"B", "a", "b"}},
    };
    for (const FileCase& c : cases) {
        write_settings(c.settings);
        RunnerState state;
        state.key_names = provider_key_names;
        RunnerStatus status = collect_runner_status(state);
        EXPECT_EQ(status.paired, c.paired) << c.what;
        EXPECT_EQ(status.name, c.name.value_or(machine_name())) << c.what;
        EXPECT_EQ(status.runner_id, c.runner_id) << c.what;
        EXPECT_EQ(status.keys, c.keys) << c.what;
    }
}

TEST_F(RunnerStatusFiles, LogTail) {
    const std::pair<std::string, std::string> cases[] = {
        {"one\r\ntwo\r\nthree\r\n", "one\ntwo\nthree"},
        {"good\nbad \xff\n", ""},
    };
    for (const auto& [log, tail] : cases) {
        write(log_file(), log);
        RunnerState state;
        state.key_names = provider_key_names;
        // The key read may add its one warning line at the end.
        std::string got = collect_runner_status(state).log_tail;
        EXPECT_EQ(got.substr(0, tail.size()), tail) << log;
        if (tail.empty()) EXPECT_EQ(got, "") << log;
    }
}

TEST(RunnerStatusJson, FixedMemberOrder) {
    RunnerStatus status{true, true, 42, true, "desk", "r-1", {"a"}, "x"};
    EXPECT_EQ(runner_status_json(status).dump(),
              R"({"paired":true,"running":true,"pid":42,"managed":true,"name":"desk","runner_id":"r-1","keys":["a"],"log_tail":"x"})");
    EXPECT_EQ(shell::Json(status), shell::Json::parse(runner_status_json(status).dump()));
}

}  // namespace
}  // namespace vell
