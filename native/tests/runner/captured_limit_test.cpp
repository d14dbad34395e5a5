// A tool that never ends (a registration whose back end does not answer) is killed at the
// time limit instead of holding its caller.
#include <gtest/gtest.h>

#include <chrono>

#include "runner/child_process.h"

namespace vell {
namespace {

TEST(CapturedProcess, OneStillRunningAtTheLimitIsKilledAndSaysSo) {
    auto started = std::chrono::steady_clock::now();
    auto output = run_captured({"sh", {"-c", "echo begun; exec sleep 30"}, std::nullopt}, std::chrono::milliseconds(300));
    ASSERT_TRUE(output) << output.error();
    EXPECT_TRUE(output->timed_out);
    EXPECT_EQ(output->exit_code, std::nullopt);
    EXPECT_EQ(output->standard_output, "begun\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(CapturedProcess, OneEndingInTimeIsNotTouched) {
    auto output = run_captured({"sh", {"-c", "echo done; exit 3"}, std::nullopt}, std::chrono::seconds(10));
    ASSERT_TRUE(output) << output.error();
    EXPECT_FALSE(output->timed_out);
    EXPECT_EQ(output->exit_code, 3);
    EXPECT_EQ(output->standard_output, "done\n");
}

}  // namespace
}  // namespace vell
