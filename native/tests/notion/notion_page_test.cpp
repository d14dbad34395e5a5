#include "notion/notion_page.h"

#include <gtest/gtest.h>

#include "notion/notion_client.h"
#include "notion_stand_in.h"

namespace vell::notion {
namespace {

using testing::NotionDevice;
using testing::NotionStandIn;
using testing::Reply;
using Lines = std::vector<std::string>;

const std::string page_id = "0123456789ABCDEF0123456789abcdef";
const std::string database_dashed = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
const std::string database_key = "aaaaaaaabbbbccccddddeeeeeeeeeeee";

shell::Json relation_schema(const std::string& database_id, const std::string& synced) {
    return {{"type", "relation"},
            {"relation", {{"database_id", database_id}, {"dual_property", {{"synced_property_name", synced}}}}}};
}

shell::Json page_in_database() {
    return {{"object", "page"},
            {"id", "01234567-89ab-cdef-0123-456789abcdef"},
            {"parent", {{"type", "database_id"}, {"database_id", database_dashed}}},
            {"properties",
             {{"Parent", {{"relation", {{{"id", "p1"}}}}}}, {"Children", {{"relation", {{{"id", "c1"}}}}}}}}};
}

shell::Json database() {
    return {{"object", "database"},
            {"id", database_dashed},
            {"properties",
             {{"Parent", relation_schema(database_dashed, "Children")},
              {"Children", relation_schema(database_dashed, "Parent")}}}};
}

class NotionPageRead : public ::testing::Test {
protected:
    NotionStandIn notion;
    NotionDevice device{notion, {{"notion", "  secret_notion_key  "}}};

    const std::string page_request = "GET /pages/" + page_id;
    const std::string database_request = "GET /databases/" + database_key;
    const std::string blocks_request = "GET /blocks/" + page_id + "/children?page_size=12";
    const std::string query_request = "POST /databases/" + database_key + "/query";

    void answer_all() {
        notion.answer_json(page_request, page_in_database());
        notion.answer_json(database_request, database());
        notion.answer_json(blocks_request, {{"object", "list"}, {"results", {{{"type", "paragraph"}, {"id", "b1"}}}}});
        notion.answer_json(query_request, {{"results", {{{"id", "r1"}}}}});
    }
};

TEST_F(NotionPageRead, ReadsPageDatabaseBlocksAndBothSelfRelations) {
    answer_all();
    auto answer = notion_page(page_id);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(notion.sequence(), (Lines{"GET /v1/pages/" + page_id, "GET /v1/databases/" + database_key,
                                        "GET /v1/blocks/" + page_id + "/children?page_size=12",
                                        "POST /v1/databases/" + database_key + "/query",
                                        "POST /v1/databases/" + database_key + "/query"}));
    auto seen = notion.requests();
    EXPECT_EQ(seen[0].own_header_names(), (Lines{"Authorization", "Notion-Version"}));
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer secret_notion_key");
    EXPECT_EQ(seen[3].own_header_names(), (Lines{"Content-Type", "Authorization", "Notion-Version"}));
    EXPECT_EQ(seen[3].header("Content-Type"), "application/json");
    // "Children" before "Parent": byte order; each filters on the synced property.
    EXPECT_EQ(seen[3].body,
              R"({"filter":{"property":"Parent","relation":{"contains":"01234567-89ab-cdef-0123-456789abcdef"}},"page_size":25})");
    EXPECT_EQ(seen[4].body,
              R"({"filter":{"property":"Children","relation":{"contains":"01234567-89ab-cdef-0123-456789abcdef"}},"page_size":25})");

    std::string text = answer->dump();
    EXPECT_TRUE(text.starts_with(R"({"page":{"id":)")) << text;
    EXPECT_NE(text.find(R"(},"database":{"id":")"), std::string::npos);
    EXPECT_NE(text.find(R"(,"blocks":[{"id":"b1","type":"paragraph"}],"related":[{"property":"Children","pages":[{"id":"r1"}]},{"property":"Parent","pages":[{"id":"r1"}]}]})"),
              std::string::npos)
        << text;
}

TEST_F(NotionPageRead, SerializedRecordsKeepTheirMemberOrder) {
    NotionPage page{{{"z", 1}, {"a", 2}}, nullptr, shell::Json::array(), {{"Parent", shell::Json::array()}}};
    EXPECT_EQ(serialize_notion_page(page),
              R"({"page":{"a":2,"z":1},"database":null,"blocks":[],"related":[{"property":"Parent","pages":[]}]})");
    EXPECT_EQ(serialize_notion_related({"P", {{{"b", 1}, {"a", 1}}}}), R"({"property":"P","pages":[{"a":1,"b":1}]})");
}

TEST_F(NotionPageRead, IdAndKeyChecksComeFirst) {
    for (const char* bad : {"01234567-89ab-cdef-0123-456789abcdef", "0123456789abcdef0123456789abcde",
                            "0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdeg"})
        EXPECT_EQ(notion_page(bad).error(), "not a Notion page id") << bad;
    device.write({{"notion", "   "}});
    EXPECT_EQ(notion_page(page_id).error(), "no Notion key on this device");
    device.write({{"notion", 5}});
    EXPECT_EQ(notion_page(page_id).error(), "no Notion key on this device");
    EXPECT_TRUE(notion.requests().empty());
}

TEST_F(NotionPageRead, ThePageReadDecides) {
    EXPECT_EQ(notion_page(page_id).error(), "notion 404 Not Found");
    notion.answer(page_request, Reply{200, "<html>"});
    EXPECT_TRUE(notion_page(page_id).error().starts_with("[json.exception.parse_error")) << notion_page(page_id).error();
    notion.answer(page_request, Reply{429, "{}"});
    EXPECT_EQ(notion_page(page_id).error(), "notion 429 Too Many Requests");
    notion.answer(page_request, Reply{499, "{}"});
    EXPECT_EQ(notion_page(page_id).error(), "notion 499 <unknown status code>");
}

TEST_F(NotionPageRead, APageOutsideADatabaseMakesTwoRequests) {
    shell::Json page = page_in_database();
    page["parent"] = {{"type", "page_id"}, {"page_id", "01234567-89ab-cdef-0123-456789abcdee"}};
    notion.answer_json(page_request, page);
    notion.answer_json(blocks_request, {{"results", "not a list"}});
    auto answer = notion_page(page_id);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["database"], nullptr);
    EXPECT_EQ((*answer)["blocks"], shell::OrderedJson::array());
    EXPECT_EQ((*answer)["related"], shell::OrderedJson::array());
    EXPECT_EQ(notion.sequence().size(), 2u);
}

TEST_F(NotionPageRead, AMalformedParentIdIsNotRead) {
    shell::Json page = page_in_database();
    page["parent"]["database_id"] = "aaaa-bbbb";
    notion.answer_json(page_request, page);
    ASSERT_TRUE(notion_page(page_id));
    EXPECT_EQ(notion.sequence(), (Lines{"GET /v1/pages/" + page_id, "GET /v1/blocks/" + page_id + "/children?page_size=12"}));
}

TEST_F(NotionPageRead, ADatabaseWithoutAccessLeavesPageAndBlocks) {
    answer_all();
    notion.answer(database_request, Reply{404, R"({"code":"object_not_found"})"});
    auto answer = notion_page(page_id);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["database"], nullptr);
    EXPECT_EQ((*answer)["related"], shell::OrderedJson::array());
    EXPECT_EQ((*answer)["blocks"].size(), 1u);
    EXPECT_EQ((*answer)["page"]["object"], "page");
    EXPECT_EQ(notion.sequence().size(), 3u);
}

TEST_F(NotionPageRead, ARefusedRelationQueryListsTheEntryEmpty) {
    answer_all();
    notion.answer(query_request, Reply{400, "{}"});
    auto answer = notion_page(page_id);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["related"].dump(), R"([{"property":"Children","pages":[]},{"property":"Parent","pages":[]}])");
}

TEST(NotionAddress, IsASettingWithThePublicAddressByDefault) {
    testing::ScopedVariable unset("VELL_NOTION_API_URL", nullptr);
    EXPECT_EQ(notion_api_base(), "https://api.notion.com/v1");
    testing::ScopedVariable set("VELL_NOTION_API_URL", "http://127.0.0.1:9/v1");
    EXPECT_EQ(notion_api_base(), "http://127.0.0.1:9/v1");
}

}  // namespace
}  // namespace vell::notion

namespace vell::notion {
namespace {

TEST(NotionLimit, APageReadThatNeverAnswersEndsAfterEightSeconds) {
    testing::LoopbackServer silent([](const testing::SeenRequest&) { return testing::Reply{.never_answer = true}; });
    testing::ScopedVariable address("VELL_NOTION_API_URL", (silent.url() + "/v1").c_str());
    testing::TemporaryFolder home;
    testing::ScopedVariable home_variable("HOME", home.path().c_str());
    std::filesystem::create_directories(home.path() / ".config/vell");
    std::ofstream(home.path() / ".config/vell/runner.json") << R"({"providers":{"notion":"k"}})";
    auto answer = notion_page("0123456789abcdef0123456789abcdef");
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("timed out"), std::string::npos) << answer.error();
}

}  // namespace
}  // namespace vell::notion
