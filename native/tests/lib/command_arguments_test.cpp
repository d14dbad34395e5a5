// Reading the page's arguments: the exact failure texts, and the order in which keys are read.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/command_table.h"
#include "lib/context.h"
#include "lib/dispatch_command.h"
#include "lib/run_app.h"
#include "shell/headless/headless_app.h"

namespace vell {
namespace {

using shell::Json;

// Bodies shaped like the program's commands; each answers what it was given.
Json pair(std::string url, std::string anon_key, std::string refresh_token, std::string user_id) {
    // Answering the values in parameter order makes a key bound to the wrong parameter visible as
    // a swapped array element.
    return Json::array({url, anon_key, refresh_token, user_id});
}
// An empty optional goes out as JSON null, so a missing thread and a null one give the page the
// same answer.
std::optional<std::string> open(std::optional<std::string> thread) { return thread; }
std::vector<std::string> set_hosts(std::vector<std::string> hosts) { return hosts; }
// Only company is required. An absent body or payload becomes JSON null in the answer, so the
// table can tell that it arrived as an empty optional and was not an error.
Json log_activity(std::string company, std::optional<std::string> body, std::optional<Json> payload) {
    return {{"company", company}, {"body", body ? Json(*body) : Json()}, {"payload", payload ? *payload : Json()}};
}
// The one body here that can fail by itself. Its text must reach the page as it is, without the
// "invalid args" prefix that unreadable arguments get.
shell::Result<std::string> serve(std::string space) {
    if (space.empty()) return shell::fail("no space");
    return space;
}

// bind pairs its key names with the function's parameters by position: the third name,
// refreshToken, fills refresh_token. The same order decides which unreadable key is reported, so
// reordering names changes the error texts as well as the values.
const Command commands[] = {
    {"runner_pair", Runs::in_place, bind<&pair>("url", "anonKey", "refreshToken", "userId")},
    {"window_open", Runs::in_place, bind<&open>("thread")},
    {"page_hosts_set", Runs::in_place, bind<&set_hosts>("hosts")},
    {"tamo_log_activity", Runs::task, bind<&log_activity>("company", "body", "payload")},
    {"runner_serve", Runs::in_place, bind<&serve>("space")},
};

class CommandArguments : public ::testing::Test {
protected:
    // The handler routes calls to the local table instead of the program's, so names such as
    // runner_pair reach the small bodies above and touch no real runner or window.
    shell::testing::HeadlessApp app{shell::Builder().invoke_handler(
        [](shell::AppHandle& app, shell::Invoke& call) { return dispatch_from(commands, app, call); })};

    // Gives whether the call succeeded, then the body's value or the error text. Calls to task
    // commands also come back with their final answer, so the cases need no waiting of their own.
    std::pair<bool, Json> call(const std::string& command, shell::InvokeBody body) {
        return app.call("vell-1", command, std::move(body));
    }
};

// When ok is false, answer holds the whole error text as a JSON string, compared exactly; what
// only labels the row in failure output.
struct Case {
    const char* what;
    const char* command;
    Json args;
    bool ok;
    Json answer;
};

// In nlohmann JSON a braced list becomes an object when each element is a pair that starts with a
// text, and an array otherwise: {{"id", "s"}} is an object, {1, "x"} an array. Json::array and
// Json::object are spelled out where the braces would be empty or the kind should be beyond doubt.
const Case cases[] = {
    {"all keys present", "runner_pair",
     {{"url", "u"}, {"anonKey", "a"}, {"refreshToken", "r"}, {"userId", "i"}}, true, Json::array({"u", "a", "r", "i"})},
    {"keys the command does not read are ignored", "runner_serve", {{"space", "s"}, {"extra", 1}}, true, "s"},
    {"missing key, named only after the earlier keys were read", "runner_pair",
     {{"url", "u"}, {"anonKey", "a"}, {"refreshToken", "r"}}, false,
     "invalid args `userId` for command `runner_pair`: command runner_pair missing required key userId"},
    {"the first unreadable key wins", "runner_pair", {{"anonKey", 5}}, false,
     "invalid args `url` for command `runner_pair`: command runner_pair missing required key url"},
    {"a number for a text", "runner_serve", {{"space", 7}}, false,
     "invalid args `space` for command `runner_serve`: [json.exception.type_error.302] type must be string, but is number"},
    {"null for a text", "runner_serve", {{"space", nullptr}}, false,
     "invalid args `space` for command `runner_serve`: [json.exception.type_error.302] type must be string, but is null"},
    {"an object for a text", "runner_serve", {{"space", {{"id", "s"}}}}, false,
     "invalid args `space` for command `runner_serve`: [json.exception.type_error.302] type must be string, but is object"},
    {"text or null: missing", "window_open", Json::object(), true, nullptr},
    {"text or null: null", "window_open", {{"thread", nullptr}}, true, nullptr},
    {"text or null: a text", "window_open", {{"thread", "t1"}}, true, "t1"},
    {"text or null: a boolean", "window_open", {{"thread", true}}, false,
     "invalid args `thread` for command `window_open`: [json.exception.type_error.302] type must be string, but is boolean"},
    {"list of texts", "page_hosts_set", {{"hosts", {"a.example", "b.example"}}}, true,
     Json::array({"a.example", "b.example"})},
    {"list of texts: empty", "page_hosts_set", {{"hosts", Json::array()}}, true, Json::array()},
    {"list of texts holding a number", "page_hosts_set", {{"hosts", {"a.example", 3}}}, false,
     "invalid args `hosts` for command `page_hosts_set`: [json.exception.type_error.302] type must be string, but is number"},
    {"list of texts: a text instead", "page_hosts_set", {{"hosts", "a.example"}}, false,
     "invalid args `hosts` for command `page_hosts_set`: [json.exception.type_error.302] type must be array, but is string"},
    {"list of texts: missing", "page_hosts_set", Json::object(), false,
     "invalid args `hosts` for command `page_hosts_set`: command page_hosts_set missing required key hosts"},
    {"arguments that are not an object count as missing", "runner_serve", Json::array({"s"}), false,
     "invalid args `space` for command `runner_serve`: command runner_serve missing required key space"},
    {"JSON value or null: any value passes", "tamo_log_activity", {{"company", "c"}, {"payload", {1, "x"}}}, true,
     {{"company", "c"}, {"body", nullptr}, {"payload", {1, "x"}}}},
    {"task command argument error, answered from the task", "tamo_log_activity", {{"company", "c"}, {"body", 1}}, false,
     "invalid args `body` for command `tamo_log_activity`: [json.exception.type_error.302] type must be string, but is number"},
    {"a body's own failure, unchanged", "runner_serve", {{"space", ""}}, false, "no space"},
};

// The rows share one app, and EXPECT rather than ASSERT lets the remaining rows run after a
// mismatch.
TEST_F(CommandArguments, ReadsInTableOrderWithExactTexts) {
    for (const Case& c : cases) {
        auto [ok, answer] = call(c.command, c.args);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(answer, c.answer) << c.what;
    }
}

// A raw body has bytes and headers but no keys. window_open answers null to an empty JSON object,
// yet fails here: the kind of body is refused before it matters whether the key is optional.
TEST_F(CommandArguments, BytesPayloadToAJsonCommand) {
    shell::RawBody raw{{1, 2, 3}, {{"x-studio-file", "mic.webm"}}};
    EXPECT_EQ(call("runner_serve", raw),
              std::pair(false, Json("invalid args `space` for command `runner_serve`: command runner_serve expected a "
                                    "value for key space but the IPC call used a bytes payload")));
    // Even an optional key cannot be read from bytes.
    EXPECT_EQ(call("window_open", raw),
              std::pair(false, Json("invalid args `thread` for command `window_open`: command window_open expected a "
                                    "value for key thread but the IPC call used a bytes payload")));
}

// Runs against the program's own dispatcher. Names are compared without folding case, trimming
// spaces or treating a hyphen as an underscore, and the error repeats the name as sent, spaces
// included.
TEST(CommandNames, MatchExactlyOrAreNotFound) {
    shell::testing::HeadlessApp app{shell::Builder().invoke_handler(dispatch_command)};
    // thread is the key window_open reads, so a name matched too loosely would reach that command
    // and give something other than the not-found text.
    for (const char* name : {"Window_open", "window_open ", "WINDOW_OPEN", " window_open", "window-open", "tamo_save_keys", "nothing"}) {
        auto [ok, answer] = app.call("vell-1", name, Json{{"thread", nullptr}});
        EXPECT_FALSE(ok) << name;
        EXPECT_EQ(answer, Json("Command " + std::string(name) + " not found")) << name;
    }
    // tamo_save_keys is unknown whatever it carries.
    auto [ok, answer] = app.call("vell-1", "tamo_save_keys",
                                 Json{{"url", "u"}, {"anonKey", "a"}, {"email", "e"}, {"password", "p"}});
    // The command table does list this name, but with Runs::never and no body, so being listed is
    // not enough to make a command callable.
    EXPECT_FALSE(ok);
    EXPECT_EQ(answer, Json("Command tamo_save_keys not found"));
}

// The page's keys of each command, in the order the contract reads them.
struct ContractKeys {
    const char* command;
    std::vector<std::string> keys;
};
// The order of keys is part of the check. If a command read id before company, the first round,
// which sends company alone, would report id as missing instead of company as a number.
const ContractKeys contract_keys[] = {
    {"page_open", {"url"}},
    {"open_vcard", {"fileName", "card"}},
    {"runner_pair", {"url", "anonKey", "refreshToken", "userId"}},
    {"notion_page", {"id"}},
    {"window_open", {"thread"}},
    {"runner_start", {"space"}},
    {"runner_serve", {"space"}},
    {"tamo_contact", {"company", "id"}},
    {"tamo_segment", {"company", "id"}},
    {"tamo_document", {"id", "kind"}},
    {"tamo_open_app", {"path"}},
    {"window_thread", {"thread"}},
    {"runner_set_key", {"name", "value"}},
    {"page_hosts_set", {"hosts"}},
    {"tamo_join_segment", {"company", "segment", "contact"}},
    // `payload` takes any JSON value, so no value of it is unreadable.
    {"tamo_log_activity", {"company", "contact", "subject", "body", "link", "sourceRef"}},
};

// With every earlier key readable, a number under the next key is the error that ends the call,
// so no body runs here.
TEST(TheProgramsCommands, ReadTheContractsKeysInItsOrder) {
    // The context keeps a pointer to the assets, so they are declared before the app and destroyed
    // after it.
    shell::EmbeddedAssets assets{{}, {}};
    shell::testing::HeadlessApp app{assemble_app(shell::Builder()), build_app_context(assets)};
    for (const ContractKeys& command : contract_keys) {
        // The arguments grow by one key a round. For tamo_contact the first call sends company as
        // 7 and must fail on company; the second sends company as "x" and id as 7 and must fail on
        // id.
        Json args = Json::object();
        for (const std::string& key : command.keys) {
            // hosts is the one key here read as a list, which changes both the expected type in
            // the error and the readable value put in afterwards.
            const bool list = key == "hosts";
            args[key] = 7;
            auto [ok, answer] = app.call("vell-1", command.command, args);
            EXPECT_FALSE(ok) << command.command << " " << key;
            // The expected text is built with invalid_args_text, so this test checks which key
            // fails and why; the wording of the prefix is pinned by the literal texts in the cases
            // above.
            EXPECT_EQ(answer, invalid_args_text(command.command, key,
                                                std::string("[json.exception.type_error.302] type must be ") +
                                                    (list ? "array" : "string") + ", but is number"))
                << command.command << " " << key;
            // Makes this key readable for the next round. After the last key the loop ends without
            // another call, so a complete set of arguments is never sent.
            args[key] = list ? Json::array({"x"}) : Json("x");
        }
    }
}

}  // namespace
}  // namespace vell
