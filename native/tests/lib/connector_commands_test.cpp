// The connector and device-file commands as the page reaches them through the dispatcher:
// argument keys, raw bodies, and answers from the task run time.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "../net/temporary_folder.h"
#include "../notion/notion_stand_in.h"
#include "lib/dispatch_command.h"
#include "shell/headless/headless_app.h"

namespace vell {
namespace {

using shell::Json;

// Members are built in this order and destroyed in reverse: the temporary folder exists before
// HOME names it, HOME is set before the app is built, and the folder outlasts the app. Commands
// that look for keys or write files therefore start from an empty home in each test.
class ConnectorCommands : public ::testing::Test {
protected:
    testing::TemporaryFolder home;
    testing::ScopedVariable home_variable{"HOME", home.path().c_str()};
    shell::testing::HeadlessApp app{shell::Builder().invoke_handler(dispatch_command)};
    // A failed ASSERT here makes GoogleTest skip the test body, so no command is sent to an app
    // that did not start.
    void SetUp() override { ASSERT_TRUE(app.start()); }
};

// The folder and file headers become the last two parts of the path under .vell/studio/sessions in
// the home folder, and the answer is that full path.
TEST_F(ConnectorCommands, StudioWriteTakesTheRawBodyAndItsHeaders) {
    shell::RawBody part{{'a', 'b'}, {{"x-studio-folder", "2026-12-21T20-39-04"}, {"x-studio-file", "mic.webm"}}};
    auto [ok, path] = app.call("vell-1", "studio_write", part);
    ASSERT_TRUE(ok) << path;
    EXPECT_EQ(path, (home.path() / ".vell/studio/sessions/2026-12-21T20-39-04/mic.webm").string());
    // A JSON body brings no headers, so the call stops at the first one wanted. The error names
    // the folder header, which shows that it is looked for before the file header.
    auto [refused, text] = app.call("vell-1", "studio_write", Json::object());
    EXPECT_FALSE(refused);
    EXPECT_EQ(text, "missing header x-studio-folder");
}

// Each call has just enough right to reach the check it is meant for, so the error texts also show
// the order of checks: readable arguments first, then the form of the values, then the device's
// keys.
TEST_F(ConnectorCommands, CrmCommandsReadTheirKeysAndCheckFirst) {
    auto contact = app.call("vell-1", "tamo_contact", Json{{"company", "x"}, {"id", "y"}});
    EXPECT_EQ(contact, (std::pair<bool, Json>{false, "not a contact id"}));
    // Both ids are 32 hex digits and pass the form check, so the call gets as far as looking for
    // keys, which the empty home does not have.
    auto segment = app.call("vell-1", "tamo_segment",
                            Json{{"company", "0a0a0a0a00004000800000000000000c"}, {"id", "0a0a0a0a00004000800000000000000d"}});
    EXPECT_EQ(segment, (std::pair<bool, Json>{false, "no Tamo keys on this device"}));
    // The id has the same valid form as above, so the refusal is about kind. It comes before the
    // key lookup, which would otherwise answer with the missing-keys text.
    auto document = app.call("vell-1", "tamo_document", Json{{"id", "0a0a0a0a00004000800000000000000c"}, {"kind", "Sale"}});
    EXPECT_EQ(document, (std::pair<bool, Json>{false, "not a document side"}));
    auto join = app.call("vell-1", "tamo_join_segment", Json{{"company", "a"}, {"segment", "b"}, {"contact", "c"}});
    EXPECT_EQ(join, (std::pair<bool, Json>{false, "not a segment or contact id"}));
    // body and link are read before sourceRef and are missing too, yet raise no error: they are
    // optional, and sourceRef is the first key whose absence ends the call.
    auto missing = app.call("vell-1", "tamo_log_activity",
                            Json{{"company", "a"}, {"contact", "b"}, {"subject", "s"}, {"payload", Json::array()}});
    EXPECT_EQ(missing, (std::pair<bool, Json>{false, "invalid args `sourceRef` for command `tamo_log_activity`: "
                                                      "command tamo_log_activity missing required key sourceRef"}));
    // With sourceRef added the arguments can all be read, so the failure now comes from the
    // command itself, which turns down "b" as a contact id.
    auto log = app.call("vell-1", "tamo_log_activity",
                        Json{{"company", "a"}, {"contact", "b"}, {"subject", "s"}, {"sourceRef", "r"}});
    EXPECT_EQ(log, (std::pair<bool, Json>{false, "not a contact id"}));
    // The first member is success and the second the value: without keys both commands succeed and
    // answer false instead of failing.
    EXPECT_EQ(app.call("vell-1", "tamo_available", Json::object()), (std::pair<bool, Json>{true, false}));
    EXPECT_EQ(app.call("vell-1", "tamo_open_app", Json{{"path", "c/1"}}), (std::pair<bool, Json>{true, false}));
}

// The page id is checked before the key: "abc" is refused for its form, while 32 hex digits pass
// and stop at the missing key.
TEST_F(ConnectorCommands, NotionAndContactCards) {
    EXPECT_EQ(app.call("vell-1", "notion_page", Json{{"id", "abc"}}), (std::pair<bool, Json>{false, "not a Notion page id"}));
    EXPECT_EQ(app.call("vell-1", "notion_page", Json{{"id", "0123456789abcdef0123456789abcdef"}}),
              (std::pair<bool, Json>{false, "no Notion key on this device"}));
    // The card text is acceptable here and the name is not, since nothing stands before the
    // extension. The next call turns this round, with a good name and a bad card, so each check is
    // seen alone.
    EXPECT_EQ(app.call("vell-1", "open_vcard", Json{{"fileName", ".vcf"}, {"card", "BEGIN:VCARD"}}),
              (std::pair<bool, Json>{false, "not a vCard file name"}));
    EXPECT_EQ(app.call("vell-1", "open_vcard", Json{{"fileName", "a.vcf"}, {"card", "nope"}}),
              (std::pair<bool, Json>{false, "not a vCard"}));
}

// The answer's text as the page receives it, member order included.
std::string answer_text(shell::AppHandle& app, const std::string& command, shell::Json arguments) {
    // The responder shares ownership of the promise. The waiting thread can wake and leave this
    // function while the worker is still inside set_value, which would be using a destroyed object
    // if the promise were a plain local.
    auto answer = std::make_shared<std::promise<std::string>>();
    shell::Invoke call{command, std::move(arguments), "vell-1", "vell-app://localhost",
                       shell::Responder([answer](bool ok, shell::OrderedJson value) {
                           // The leading word puts success or failure into the same text, so a
                           // single comparison covers both.
                           answer->set_value((ok ? "ok " : "error ") + value.dump());
                       })};
    auto text = answer->get_future();
    EXPECT_TRUE(dispatch_command(app, call));
    EXPECT_EQ(text.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    return text.get();
}

// The outer members arrive as page, database, blocks, related. Byte order would put blocks first,
// so this proves the fixed order survives the trip through a worker, while the objects inside,
// such as the page with id, object, parent and properties, are in byte order.
TEST_F(ConnectorCommands, NotionPageKeepsItsMemberOrderThroughTheTaskRunTime) {
    testing::NotionStandIn notion;
    testing::NotionDevice device{notion, {{"notion", testing::NotionStandIn::key}}};
    const std::string id = "0123456789abcdef0123456789abcdef";
    const std::string database = "aaaaaaaabbbbccccddddeeeeeeeeeeee";
    shell::Json relation = {{"type", "relation"},
                            {"relation", {{"database_id", database}, {"dual_property", {{"synced_property_name", "Up"}}}}}};
    // The parent's database_id leads to the database request below. The extra braces around {"id",
    // "x"} make a list holding one object, as the expected [{"id":"x"}] shows.
    notion.answer_json("GET /pages/" + id, {{"parent", {{"type", "database_id"}, {"database_id", database}}},
                                            {"id", id}, {"object", "page"}, {"properties", {{"Up", {{"relation", {{{"id", "x"}}}}}}}}});
    notion.answer_json("GET /databases/" + database, {{"properties", {{"Up", relation}}}, {"id", database}});
    notion.answer_json("GET /blocks/" + id + "/children?page_size=12", {{"results", {{{"type", "p"}, {"id", "b"}}}}});
    // The rows found by this query become the pages listed under "Up" in the answer's related
    // member.
    notion.answer_json("POST /databases/" + database + "/query", {{"results", {{{"id", "r"}}}}});
    EXPECT_EQ(answer_text(app.app(), "notion_page", {{"id", id}}),
              R"(ok {"page":{"id":")" + id + R"(","object":"page","parent":{"database_id":")" + database +
                  R"(","type":"database_id"},"properties":{"Up":{"relation":[{"id":"x"}]}}},"database":{"id":")" + database +
                  R"(","properties":{"Up":{"relation":{"database_id":")" + database +
                  R"(","dual_property":{"synced_property_name":"Up"}},"type":"relation"}}},)"
                  R"("blocks":[{"id":"b","type":"p"}],"related":[{"property":"Up","pages":[{"id":"r"}]}]})");
}

}  // namespace
}  // namespace vell
