// The real runner script under the runner control: found at its development path, started by
// the program's node search, answering through its exit code and standard error.
#include "runner/child_process.h"
#include "runner/node_search.h"
#include "runner/runner_commands.h"
#include "runner/runner_script.h"
#include "runner/unicode_text.h"
#include "runner_process_lock.h"
#include "temporary_home.h"

namespace vell {
namespace {

using RunnerScript = testing::TemporaryHome;

const std::filesystem::path repository_runner = std::filesystem::path(VELL_SOURCE_DIR) / ".." / "runner";

TEST_F(RunnerScript, ResourceFolderFirstThenTheDevelopmentPath) {
    write(home() / "resources" / "runner" / "vell-runner.mjs", "");
    EXPECT_EQ(runner_script_path_in(home() / "resources"), home() / "resources" / "runner" / "vell-runner.mjs");
    std::filesystem::path development = runner_script_path_in(home() / "empty");
    EXPECT_EQ(development.filename(), "vell-runner.mjs");
    EXPECT_TRUE(std::filesystem::equivalent(development, repository_runner / "vell-runner.mjs"));
    EXPECT_EQ(runner_script_path_in(shell::fail("no resource folder")), development);
}

TEST_F(RunnerScript, UnpairedRegistrationAnswersTheScriptsOneLine) {
    RunnerPlaces places{runner_script_path_in(shell::fail("none")), node_search_dirs()};
    if (!find_node(places.node_dirs)) GTEST_SKIP() << "no node in the search folders";
    auto answer = serve_runner(places, "space-1");
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with("this device is not paired")) << answer.error();
    EXPECT_EQ(answer.error().find('\n'), std::string::npos);
}

// The script's own command-line tests (node:test), run with every native test.
TEST(RunnerScriptCommandLine, NodeTestsPass) {
    auto node = find_node(node_search_dirs());
    if (!node) GTEST_SKIP() << "no node in the search folders";
    testing::RunnerProcessLock lock;  // the script's tests start "run" too
    auto result = run_captured({node->string(), {"--test", (repository_runner / "test").string()}, std::nullopt});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->exit_code, 0) << result->standard_output << result->standard_error;
}

}  // namespace
}  // namespace vell
