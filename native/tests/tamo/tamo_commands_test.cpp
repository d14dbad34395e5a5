/*
 * Runs the CRM commands against a local test server and compares both the answer and the exact
 * requests. A command checks its arguments, reads the keys from runner.json under HOME, signs in
 * with the password and then calls procedures or tables with the token it got. The fixture joins a
 * server and a device whose keys point at it; the later tests of the checks use a device without
 * keys, so that passing them shows as the missing-keys error. Tests set the answer for a route
 * before the call that needs it.
 */
#include "tamo/tamo_commands.h"

#include <gtest/gtest.h>

#include "crm_stand_in.h"

namespace vell::tamo {
namespace {

using testing::CrmStandIn;
using testing::DeviceWithKeys;
using testing::Reply;
using Lines = std::vector<std::string>;

const std::string company = "0a0a0a0a-0000-4000-8000-00000000000c";
const std::string contact = "0b0b0b0b-0000-4000-8000-00000000000d";
const std::string segment = "0c0c0c0c-0000-4000-8000-00000000000e";
// The same id as segment in upper case, for the test that ids are matched without regard to case.
const std::string segment_upper = "0C0C0C0C-0000-4000-8000-00000000000E";

class CrmCommands : public ::testing::Test {
protected:
    CrmStandIn crm;
    DeviceWithKeys device{DeviceWithKeys::crm_keys(crm.url())};
};

TEST_F(CrmCommands, ContactIsOneCallOfCardOf) {
    // The service answers with a list of one row; the command gives back the row without the list.
    crm.answer_json("POST /rest/v1/rpc/card_of", {{{"name", "Ann"}, {"email", "ann@example.com"}, {"Zeta", 1}}});
    auto card = tamo_contact(company, contact);
    ASSERT_TRUE(card) << card.error();
    EXPECT_EQ(card->dump(), R"({"Zeta":1,"email":"ann@example.com","name":"Ann"})");  // byte order
    EXPECT_EQ(crm.sequence(), (Lines{"POST /auth/v1/token?grant_type=password", "POST /rest/v1/rpc/card_of"}));
    auto call = crm.requests()[1];
    EXPECT_EQ(call.own_header_names(), (Lines{"apikey", "Authorization", "Content-Type", "Content-Profile"}));
    EXPECT_EQ(call.header("Content-Profile"), "crm");
    EXPECT_EQ(call.body, R"({"p_company_id":")" + company + R"(","p_contact_id":")" + contact + R"("})");
}

TEST_F(CrmCommands, ContactPassesRefusalsAndEmptyLists) {
    crm.answer_json("POST /rest/v1/rpc/card_of", shell::Json::array());
    // No row is a success with a null value, not an error.
    EXPECT_EQ(tamo_contact(company, contact).value(), nullptr);
    crm.answer("POST /rest/v1/rpc/card_of", Reply{403, R"({"code":"42501","message":"denied"})"});
    EXPECT_EQ(tamo_contact(company, contact).error(), "tamo 403 42501");
}

TEST_F(CrmCommands, SegmentReadsTheTreeThenItsCurrentMembers) {
    crm.answer_json("POST /rest/v1/rpc/segment_tree",
                    {{{"id", "other"}, {"name", "Other"}}, {{"id", segment}, {"name", "Buyers"}, {"depth", 0}}});
    // Five rows give three members: a null contact_id is kept, a row without the key and one that
    // is no object are skipped.
    crm.answer_json("GET /rest/v1/segment_members",
                    {{{"contact_id", "c1"}}, {{"contact_id", nullptr}}, {{"other", 1}}, "not a row", {{"contact_id", "c2"}}});
    auto answer = tamo_segment(company, segment_upper);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->dump(), R"({"members":["c1",null,"c2"],"name":"Buyers"})");
    // The query repeats the id as the caller wrote it, here in upper case; left_at=is.null leaves
    // out members who have left, and the list ends at 500.
    EXPECT_EQ(crm.sequence(), (Lines{"POST /auth/v1/token?grant_type=password", "POST /rest/v1/rpc/segment_tree",
                                     "GET /rest/v1/segment_members?select=contact_id&company_id=eq." + company +
                                         "&segment_id=eq." + segment_upper + "&left_at=is.null&limit=500"}));
    auto seen = crm.requests();
    EXPECT_EQ(seen[1].body, R"({"p_company_id":")" + company + R"("})");
    EXPECT_EQ(seen[1].header("Content-Profile"), "crm");
    EXPECT_EQ(seen[2].header("Accept-Profile"), "crm");
}

TEST_F(CrmCommands, SegmentNameIsTheFirstMatchOnlyAndMembersNeedAList) {
    // The first row with the id decides. It has no name, so the answer is null and the second
    // row's Later isn't used.
    crm.answer_json("POST /rest/v1/rpc/segment_tree", {{{"id", segment}}, {{"id", segment}, {"name", "Later"}}});
    // One pair of braces fewer makes this an object instead of a list of rows, which counts as no
    // members.
    crm.answer_json("GET /rest/v1/segment_members", {{"contact_id", "c1"}});
    auto answer = tamo_segment(company, segment);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->dump(), R"({"members":[],"name":null})");

    crm.answer_json("POST /rest/v1/rpc/segment_tree", {{"id", segment}, {"name", "not a list"}});
    EXPECT_EQ(tamo_segment(company, segment)->at("name"), nullptr);
}

TEST_F(CrmCommands, SegmentFailuresEndTheCommand) {
    crm.answer("POST /rest/v1/rpc/segment_tree", Reply{500, R"({"code":"XX000"})"});
    EXPECT_EQ(tamo_segment(company, segment).error(), "tamo 500 XX000");
    // An empty tree is no failure, so the command goes on to the members and meets their 401.
    crm.answer_json("POST /rest/v1/rpc/segment_tree", shell::Json::array());
    crm.answer("GET /rest/v1/segment_members", Reply{401, R"({"code":"PGRST301"})"});
    EXPECT_EQ(tamo_segment(company, segment).error(), "tamo 401 PGRST301");
}

TEST_F(CrmCommands, JoinSegmentSendsNullsForWhoAndWhy) {
    crm.answer_json("POST /rest/v1/rpc/join_segment", {{{"joined", true}}});
    auto answer = tamo_join_segment(company, segment, contact);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->dump(), R"({"joined":true})");
    auto call = crm.requests()[1];
    EXPECT_EQ(call.target, "/rest/v1/rpc/join_segment");
    EXPECT_EQ(call.header("Content-Profile"), "crm");
    // Both nulls are sent as keys with a null value, not left out. Keys stand in byte order, so
    // the body can be compared as text.
    EXPECT_EQ(call.body, R"({"p_added_by":null,"p_company_id":")" + company + R"(","p_contact_id":")" + contact +
                             R"(","p_note":null,"p_segment_id":")" + segment + R"("})");
}

TEST_F(CrmCommands, LogActivitySendsANoteFromVell) {
    // An object here, not a list with one row: it comes back as it is.
    crm.answer_json("POST /rest/v1/rpc/log_activity", {{"id", "a1"}});
    // The subject loses the spaces and line feed around it, while the line feed inside the body
    // stays. Kind and source aren't arguments; the command fills in note and vell.
    auto answer = tamo_log_activity(company, contact, "  Quote sent \n", "line one\nline two", "https://vell.example/t/x",
                                    "thread:1:message:2", shell::Json{{"z", 1}, {"a", {1, 2}}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->dump(), R"({"id":"a1"})");
    auto call = crm.requests()[1];
    EXPECT_EQ(call.target, "/rest/v1/rpc/log_activity");
    EXPECT_EQ(call.body, R"({"p_body":"line one\nline two","p_company_id":")" + company + R"(","p_contact_id":")" +
                             contact + R"(","p_kind":"note","p_link":"https://vell.example/t/x","p_payload":{"a":[1,2],"z":1},)"
                             R"("p_source":"vell","p_source_ref":"thread:1:message:2","p_subject":"Quote sent"})");
}

TEST_F(CrmCommands, LogActivitySendsAbsentValuesAsNull) {
    crm.answer_json("POST /rest/v1/rpc/log_activity", shell::Json::array());
    auto answer = tamo_log_activity(company, contact, "S", std::nullopt, std::nullopt, "r", shell::Json(nullptr));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, nullptr);
    EXPECT_EQ(crm.requests()[1].body, R"({"p_body":null,"p_company_id":")" + company + R"(","p_contact_id":")" + contact +
                                          R"(","p_kind":"note","p_link":null,"p_payload":null,"p_source":"vell",)"
                                          R"("p_source_ref":"r","p_subject":"S"})");
    // An empty body isn't absent: it is sent as an empty text.
    ASSERT_TRUE(tamo_log_activity(company, contact, "S", "", std::nullopt, "r", std::nullopt));
    // The second command signs in again, so four requests have been made and its log_activity call
    // is at index 3.
    EXPECT_NE(crm.requests()[3].body.find(R"("p_body":"")"), std::string::npos);
}

// The defaults pass the checks, so a row names just the fields it makes wrong or brings to a
// limit. The constants are written with their namespace because the members of the same name would
// hide them.
struct LogCase {
    std::string company = vell::tamo::company;
    std::string contact = vell::tamo::contact;
    std::string subject = "Subject";
    std::optional<std::string> body;
    std::optional<std::string> link;
    std::string source_ref = "ref";
    std::optional<shell::Json> payload;
    const char* error = nullptr;  // none: accepted
};

TEST(CrmCommandChecks, LogActivityChecksInOrder) {
    std::string accents;
    for (int i = 0; i < 4000; ++i) accents += "\xC3\xA9";
    // The first row has a bad id and an empty subject and gets the id's error. A subject is
    // measured after trimming: 2 + 300 + 2 characters pass.
    const LogCase cases[] = {
        {.company = "nope", .subject = "", .error = "not a contact id"},
        {.contact = segment + "0", .error = "not a contact id"},
        {.subject = "   ", .error = "not a subject"},
        {.subject = std::string(301, 's'), .error = "not a subject"},
        {.subject = "a\tb", .error = "not a subject"},
        {.subject = "a\nb"},  // a line feed is no control here
        {.subject = "  " + std::string(300, 's') + "  "},
        {.body = "a\rb", .error = "not a body"},
        {.body = "a\tb", .error = "not a body"},
        {.body = accents},
        {.body = accents + "x", .error = "not a body"},
        {.link = "HTTPS://vell.example", .error = "not a link"},
        {.link = "https://"},
        {.link = "https://a\nb", .error = "not a link"},
        {.source_ref = "", .error = "not a reference"},
        {.source_ref = std::string(120, 'r')},
        {.source_ref = std::string(121, 'r'), .error = "not a reference"},
        {.source_ref = "a_b", .error = "not a reference"},
        {.source_ref = "a.b", .error = "not a reference"},
        {.payload = shell::Json::array(), .error = "not a payload"},
        {.payload = shell::Json("text"), .error = "not a payload"},
        {.payload = shell::Json(3), .error = "not a payload"},
        {.payload = shell::Json{{"a", std::string(3993, 'x')}}, .error = "not a payload"},
        {.payload = shell::Json::object()},
    };
    // No keys on this device: a check's text comes first, good arguments meet the missing keys.
    DeviceWithKeys device(shell::Json::object());
    for (const LogCase& c : cases) {
        auto answer = tamo_log_activity(c.company, c.contact, c.subject, c.body, c.link, c.source_ref, c.payload);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error ? c.error : "no Tamo keys on this device") << c.subject.substr(0, 20);
    }
}

TEST(CrmCommandChecks, IdsAreCheckedBeforeTheKeys) {
    DeviceWithKeys device(shell::Json::object());
    EXPECT_EQ(tamo_contact(company, "x").error(), "not a contact id");
    // Dashes may be missing and upper case passes, but too few digits are refused; the good id
    // then gets as far as the keys.
    EXPECT_EQ(tamo_contact("0a0a0a0a0000400080000000000000c", contact).error(), "not a contact id");
    EXPECT_EQ(tamo_contact("0A0A0A0A00004000800000000000000C", contact).error(), "no Tamo keys on this device");
    EXPECT_EQ(tamo_segment(company, "g" + segment.substr(1)).error(), "not a segment id");
    EXPECT_EQ(tamo_segment(company, segment).error(), "no Tamo keys on this device");
    // One text covers both ids, so it doesn't tell which was wrong.
    EXPECT_EQ(tamo_join_segment(company, segment, "").error(), "not a segment or contact id");
    EXPECT_EQ(tamo_join_segment(company, segment, contact).error(), "no Tamo keys on this device");
}

TEST(CrmCommandChecks, NoNativeCrmApplication) {
    // False for a path and for an empty text alike.
    EXPECT_FALSE(tamo_open_app("c/1/contacts/2"));
    EXPECT_FALSE(tamo_open_app(""));
}

}  // namespace
}  // namespace vell::tamo
