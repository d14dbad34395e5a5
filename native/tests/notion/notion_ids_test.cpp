#include "notion/notion_ids.h"

#include <gtest/gtest.h>

#include "notion/self_relations.h"

namespace vell::notion {
namespace {

TEST(NotionIds, PageIdsAre32HexDigitsWithoutDashes) {
    struct Case {
        std::string id;
        bool ok;
    };
    const Case cases[] = {
        {"0123456789abcdef0123456789ABCDEF", true},
        {"0123456789abcdef0123456789abcde", false},    // 31
        {"0123456789abcdef0123456789abcdef0", false},  // 33
        {"01234567-89ab-cdef-0123-456789abcdef", false},
        {"0123456789abcdef0123456789abcdeg", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_notion_id(c.id), c.ok) << c.id;
}

TEST(NotionIds, StripDashes) {
    shell::Json text = "01234567-89ab-cdef-0123-456789abcdef";
    shell::Json number = 5;
    EXPECT_EQ(strip_dashes(&text), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(strip_dashes(&number), "");
    EXPECT_EQ(strip_dashes(nullptr), "");
}

TEST(NotionIds, MemberAtAPointer) {
    shell::Json page = {{"parent", {{"database_id", "d"}, {"type", "database_id"}}}, {"list", {1}}};
    EXPECT_EQ(*member_at(page, "/parent/database_id"), "d");
    EXPECT_EQ(member_at(page, "/parent/page_id"), nullptr);
    EXPECT_EQ(member_at(page, "/list/0"), nullptr);
    EXPECT_EQ(member_at(page, ""), &page);
}

shell::Json relation_schema(const std::string& database_id, std::optional<std::string> synced) {
    shell::Json relation = {{"database_id", database_id}};
    if (synced) relation["dual_property"] = {{"synced_property_name", *synced}};
    else relation["single_property"] = shell::Json::object();
    return {{"type", "relation"}, {"relation", relation}};
}

TEST(SelfRelations, OnlyTwoWayRelationsIntoTheSameDatabaseThatHoldPages) {
    const std::string db = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
    shell::Json database = {
        {"id", db},
        {"properties",
         {{"Parent", relation_schema(db, "Children")},
          {"Children", relation_schema("aaaaaaaabbbbccccddddeeeeeeeeeeee", "Parent")},
          {"Elsewhere", relation_schema("ffffffff-bbbb-cccc-dddd-eeeeeeeeeeee", "Back")},
          {"One way", relation_schema(db, std::nullopt)},
          {"Empty here", relation_schema(db, "Mirror")},
          {"Not on page", relation_schema(db, "Other")},
          {"Name", {{"type", "title"}}}}}};
    shell::Json page = {{"id", "p"},
                        {"properties",
                         {{"Parent", {{"relation", {{{"id", "p1"}}}}}},
                          {"Children", {{"relation", {{{"id", "c1"}}, {{"id", "c2"}}}}}},
                          {"Elsewhere", {{"relation", {{{"id", "x"}}}}}},
                          {"One way", {{"relation", {{{"id", "y"}}}}}},
                          {"Empty here", {{"relation", shell::Json::array()}}},
                          {"Name", {{"title", shell::Json::array()}}}}}};
    auto pairs = find_self_relations(page, database);
    EXPECT_EQ(pairs, (std::vector<RelationPair>{{"Children", "Parent"}, {"Parent", "Children"}}));

    shell::Json no_id = database;
    no_id.erase("id");
    EXPECT_TRUE(find_self_relations(page, no_id).empty());
    shell::Json no_properties = {{"id", db}, {"properties", shell::Json::array()}};
    EXPECT_TRUE(find_self_relations(page, no_properties).empty());
}

}  // namespace
}  // namespace vell::notion
