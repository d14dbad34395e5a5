// Answers reach the page with object members in byte order, except the records whose member
// order is fixed (the runner status), which keep it.
#include <gtest/gtest.h>

#include "lib/command_table.h"
#include "lib/dispatch_command.h"
#include "runner/runner_status.h"
#include "shell/headless/headless_app.h"

namespace vell {
namespace {

// Sets name and keys alone; the null pid, the false flags and the empty log_tail in the expected
// text come from the record's defaults.
RunnerStatus a_status() {
    RunnerStatus status;
    status.name = "this-mac";
    status.keys = {"openai"};
    return status;
}
// Capitals sort before small letters in byte order, so Alpha must come ahead of beta and zeta. The
// nested y and x show that inner objects are sorted too.
shell::Json unordered_members() { return shell::Json::parse(R"({"zeta":1,"Alpha":2,"beta":{"y":1,"x":2}})"); }

const Command commands[] = {
    {"status", Runs::in_place, bind<&a_status>()},
    {"members", Runs::in_place, bind<&unordered_members>()},
};

// Works for in-place commands alone: the responder writes to the local text through a reference,
// so the answer must have arrived before dispatch_from returns.
std::string answer_text(shell::AppHandle& app, const char* command) {
    std::string text;
    shell::Invoke call{command, shell::Json::object(), "vell-1", "vell-app://localhost",
                       shell::Responder([&text](bool, shell::OrderedJson value) { text = value.dump(); })};
    EXPECT_TRUE(dispatch_from(commands, app, call));
    return text;
}

TEST(AnswerOrder, FixedOrderRecordsKeepTheirOrderOthersAreInByteOrder) {
    shell::testing::HeadlessApp app;
    EXPECT_EQ(answer_text(app.app(), "status"),
              R"({"paired":false,"running":false,"pid":null,"managed":false,"name":"this-mac",)"
              R"("runner_id":null,"keys":["openai"],"log_tail":""})");
    EXPECT_EQ(answer_text(app.app(), "members"), R"({"Alpha":2,"beta":{"x":2,"y":1},"zeta":1})");
}

}  // namespace
}  // namespace vell
