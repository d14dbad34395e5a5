#include "tamo/tamo_session.h"

#include <gtest/gtest.h>

#include "crm_stand_in.h"

namespace vell::tamo {
namespace {

using testing::CrmStandIn;
using testing::DeviceWithKeys;
using testing::Reply;
using Names = std::vector<std::string>;

class TamoClient : public ::testing::Test {
protected:
    CrmStandIn crm;
    // The two extra slashes must vanish when the keys are loaded; otherwise the targets compared
    // below would begin with "//". Declared after crm, whose address it needs.
    DeviceWithKeys device{DeviceWithKeys::crm_keys(crm.url() + "//")};

    TamoSession signed_in() {
        auto session = tamo_sign_in();
        // EXPECT and not ASSERT, because a fatal googletest assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(session) << session.error();
        return std::move(*session);
    }
};

TEST_F(TamoClient, SignsInWithThePasswordAndNoAuthorization) {
    TamoSession session = signed_in();
    EXPECT_EQ(session.token, CrmStandIn::token);
    auto seen = crm.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/auth/v1/token?grant_type=password");
    EXPECT_EQ(seen[0].own_header_names(), (Names{"apikey", "Content-Type"}));
    EXPECT_EQ(seen[0].header("apikey"), "anon-key-1");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].body, R"({"email":"ann@example.com","password":"pass word"})");
}

// A refused sign-in is reported by status and reason alone, and the body's code is left out. With
// status 200, whatever lacks a text access_token gives the same error, be it a number, another
// key, a list, broken JSON or an empty body.
TEST_F(TamoClient, SignInFailures) {
    struct Case {
        Reply reply;
        const char* error;
    };
    const Case cases[] = {
        {{401, R"({"code":"x"})"}, "tamo auth 401 Unauthorized"},
        {{400, "{}"}, "tamo auth 400 Bad Request"},
        {{599, "{}"}, "tamo auth 599 <unknown status code>"},
        {{200, R"({"access_token":42})"}, "no access token"},
        {{200, R"({"token":"t"})"}, "no access token"},
        {{200, R"(["access_token"])"}, "no access token"},
        {{200, "not json"}, "no access token"},
        {{200, ""}, "no access token"},
    };
    for (const Case& c : cases) {
        crm.answer("POST /auth/v1/token", c.reply);
        auto session = tamo_sign_in();
        ASSERT_FALSE(session);
        EXPECT_EQ(session.error(), c.error);
    }
}

// Only the type of the token is checked, not its length.
TEST_F(TamoClient, AnEmptyTokenIsAccepted) {
    crm.answer("POST /auth/v1/token", Reply{200, R"({"access_token":""})"});
    auto session = tamo_sign_in();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->token, "");
}

TEST_F(TamoClient, WrongPasswordIsRefusedByTheService) {
    device.write({{"tamo_url", crm.url()}, {"tamo_anon_key", CrmStandIn::anon_key}, {"tamo_email", CrmStandIn::email},
                  {"tamo_password", "wrong"}});
    EXPECT_EQ(tamo_sign_in().error(), "tamo auth 400 Bad Request");
}

TEST_F(TamoClient, NoKeysMakesNoRequest) {
    // A blank anon key counts as missing, and email and password are absent too, so the call ends
    // before a connection is made.
    device.write({{"tamo_url", crm.url()}, {"tamo_anon_key", " "}});
    EXPECT_EQ(tamo_sign_in().error(), "no Tamo keys on this device");
    EXPECT_TRUE(crm.requests().empty());
}

// The keys load with an empty address, so the failure comes from the HTTP client. Its wording is
// the library's own, so the test asks only that there is some text and that it is not the missing
// keys error.
TEST_F(TamoClient, AnAddressMadeOfSlashesFailsWithTheClientsText) {
    device.write(DeviceWithKeys::crm_keys("///"));
    auto session = tamo_sign_in();
    ASSERT_FALSE(session);
    EXPECT_NE(session.error(), "no Tamo keys on this device");
    EXPECT_FALSE(session.error().empty());
}

TEST_F(TamoClient, ProcedureCallsNameTheSchemaOnlyWhenGiven) {
    TamoSession session = signed_in();
    // The keys are given out of order to show that the parsed answer, and likewise the request
    // body below, are written in sorted order.
    crm.answer_json("POST /rest/v1/rpc/card_of", {{"z", 1}, {"a", 2}});
    crm.answer_json("POST /rest/v1/rpc/quote_statuses", shell::Json::array());
    auto with_schema = tamo_rpc(session, "card_of", "crm", {{"p_b", 1}, {"p_a", "x"}});
    ASSERT_TRUE(with_schema) << with_schema.error();
    EXPECT_EQ(with_schema->dump(), R"({"a":2,"z":1})");
    // Without a schema the Content-Profile header is left out altogether, not sent empty.
    auto without = tamo_rpc(session, "quote_statuses", std::nullopt, {{"p_document_ids", {"d"}}});
    ASSERT_TRUE(without);

    auto seen = crm.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].target, "/rest/v1/rpc/card_of");
    EXPECT_EQ(seen[1].own_header_names(), (Names{"apikey", "Authorization", "Content-Type", "Content-Profile"}));
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer token-1");
    EXPECT_EQ(seen[1].header("Content-Profile"), "crm");
    EXPECT_EQ(seen[1].body, R"({"p_a":"x","p_b":1})");
    EXPECT_EQ(seen[2].own_header_names(), (Names{"apikey", "Authorization", "Content-Type"}));
}

// A read names its schema in Accept-Profile, where a procedure call uses Content-Profile. It has
// no body and therefore no Content-Type.
TEST_F(TamoClient, TableReadsAlwaysNameTheSchemaAndSendNoBody) {
    TamoSession session = signed_in();
    crm.answer_json("GET /rest/v1/segment_members", {{{"contact_id", "c"}}});
    auto rows = tamo_get(session, "crm", "segment_members", "select=contact_id&limit=5");
    ASSERT_TRUE(rows);
    auto seen = crm.requests();
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].target, "/rest/v1/segment_members?select=contact_id&limit=5");
    EXPECT_EQ(seen[1].own_header_names(), (Names{"apikey", "Authorization", "Accept-Profile"}));
    EXPECT_EQ(seen[1].header("Accept-Profile"), "crm");
    EXPECT_EQ(seen[1].body, "");
}

TEST_F(TamoClient, AnswersAndRefusals) {
    TamoSession session = signed_in();
    // An empty body with status 200 is an error, not a null result.
    crm.answer("POST /rest/v1/rpc/empty", Reply{200, ""});
    crm.answer("POST /rest/v1/rpc/eight", Reply{400, R"({"code":"ABCDEFGH"})"});
    // Nine characters, one more than the code above. The eight-character code is added to the
    // error text, while this one is dropped and leaves "tamo 400 " with its trailing space.
    crm.answer("POST /rest/v1/rpc/nine", Reply{400, R"({"code":"ABCDEFGHI"})"});
    // The byte E9 is é in ISO 8859-1 but not valid UTF-8 here, so the JSON parser would reject it.
    // The body has to be converted by its declared charset first, which gives C3 A9.
    crm.answer("POST /rest/v1/rpc/latin", Reply{200, "\"caf\xE9\"", "application/json; charset=iso-8859-1"});
    crm.answer_json("POST /rest/v1/rpc/none", shell::Json::array());
    crm.answer_json("POST /rest/v1/rpc/rows", {{{"id", 1}}, {{"id", 2}}});
    crm.answer_json("POST /rest/v1/rpc/object", {{"id", 3}});

    auto empty = tamo_rpc(session, "empty", "crm", shell::Json::object());
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().starts_with("[json.exception.parse_error")) << empty.error();
    EXPECT_EQ(tamo_rpc(session, "eight", "crm", shell::Json::object()).error(), "tamo 400 ABCDEFGH");
    EXPECT_EQ(tamo_rpc(session, "nine", "crm", shell::Json::object()).error(), "tamo 400 ");
    EXPECT_EQ(tamo_rpc(session, "latin", "crm", shell::Json::object()).value(), "caf\xC3\xA9");
    // tamo_rpc_one reduces an answer to one value: an empty list becomes null, a list of rows
    // gives its first row, and an object is returned as it is.
    EXPECT_EQ(tamo_rpc_one(session, "none", "crm", shell::Json::object()).value(), nullptr);
    EXPECT_EQ(tamo_rpc_one(session, "rows", "crm", shell::Json::object()).value(), (shell::Json{{"id", 1}}));
    EXPECT_EQ(tamo_rpc_one(session, "object", "crm", shell::Json::object()).value(), (shell::Json{{"id", 3}}));
    EXPECT_EQ(tamo_get(session, "crm", "missing", "select=*").error(), "tamo 404 PGRST205");
}

// Stands outside the fixture because it needs a server that accepts the request and stays silent.
// The call can only end through the client's own time limit, so this test lasts as long as that
// limit.
TEST(TamoClientLimit, ASignInThatNeverAnswersEndsAfterEightSeconds) {
    testing::LoopbackServer silent([](const testing::SeenRequest&) { return Reply{.never_answer = true}; });
    DeviceWithKeys device{DeviceWithKeys::crm_keys(silent.url())};
    auto session = tamo_sign_in();
    ASSERT_FALSE(session);
    EXPECT_NE(session.error().find("timed out"), std::string::npos) << session.error();
}

}  // namespace
}  // namespace vell::tamo
