/*
 * Gathers a page and its surroundings from Notion in a chain of reads, each using what the earlier
 * ones found. The page names its parent database, and the database's schema tells which relations
 * to query for related pages. Failures after the page read turn into null or empty lists. The
 * finished NotionPage is then written out as ordered JSON.
 */
#include "notion/notion_page.h"

#include "net/http_client.h"
#include "net/json_text.h"
#include "notion/notion_client.h"
#include "notion/notion_ids.h"
#include "notion/self_relations.h"
#include "secrets/provider_keys.h"

namespace vell::notion {

namespace {

constexpr int block_page_size = 12;
constexpr int related_page_size = 25;

// A copy of the answer's "results" when the read succeeded and it is a list; else the empty list.
shell::Json results_of(const shell::Result<shell::Json>& answer) {
    if (answer && answer->is_object()) {
        auto results = answer->find("results");
        if (results != answer->end() && results->is_array()) return *results;
    }
    return shell::Json::array();
}

// Answers JSON null when the page has no parent database or the read fails, which later makes
// related_pages answer an empty list. The id comes out of an answer and goes into a request path,
// so it must first prove to be 32 hexadecimal digits.
shell::Json parent_database(net::HttpClient& client, const std::string& key, const shell::Json& page) {
    const shell::Json* parent = member_at(page, "/parent/database_id");
    if (!parent || !parent->is_string()) return nullptr;
    std::string database_id = strip_dashes(parent);
    if (!is_notion_id(database_id)) return nullptr;
    auto database = notion_get(client, key, "/databases/" + database_id);
    return database ? *database : shell::Json(nullptr);
}

std::vector<NotionRelated> related_pages(net::HttpClient& client, const std::string& key, const shell::Json& page,
                                         const shell::Json& database) {
    std::vector<NotionRelated> related;
    // The filter below reads page["id"] from a const object, which requires the member to exist.
    if (database.is_null() || !page.is_object() || !page.contains("id")) return related;
    std::string database_key = strip_dashes(member_at(database, "/id"));
    // Pairs are found only for a database with an id that is not empty, so database_key is filled
    // whenever the loop body runs.
    for (auto& [name, synced] : find_self_relations(page, database)) {
        // The query looks from the other side of the relation. If "Parent" is synced with
        // "Children", the pages listed under "Parent" here are those whose "Children" contains
        // this page.
        shell::Json query = {{"filter", {{"property", synced}, {"relation", {{"contains", page["id"]}}}}},
                             {"page_size", related_page_size}};
        auto answer = notion_request(client, key, "/databases/" + database_key + "/query", query);
        // A failed query still adds its property, with an empty list of pages.
        related.push_back({name, results_of(answer)});
    }
    return related;
}

}  // namespace

shell::OrderedJson notion_related_json(const NotionRelated& related) {
    shell::OrderedJson record = shell::OrderedJson::object();
    record["property"] = related.property;
    record["pages"] = related.pages;
    return record;
}

shell::OrderedJson notion_page_json(const NotionPage& page) {
    shell::OrderedJson related = shell::OrderedJson::array();
    for (const NotionRelated& entry : page.related) related.push_back(notion_related_json(entry));
    shell::OrderedJson record = shell::OrderedJson::object();
    record["page"] = page.page;
    record["database"] = page.database;
    record["blocks"] = page.blocks;
    record["related"] = std::move(related);
    return record;
}

std::string serialize_notion_related(const NotionRelated& related) {
    // An indent of -1 gives one compact line, and the replace handler writes a substitute
    // character for invalid UTF-8 where the default would throw.
    return notion_related_json(related).dump(-1, ' ', false, shell::OrderedJson::error_handler_t::replace);
}

std::string serialize_notion_page(const NotionPage& page) {
    return notion_page_json(page).dump(-1, ' ', false, shell::OrderedJson::error_handler_t::replace);
}

shell::Result<NotionPage> read_notion_page(const std::string& id) {
    if (!is_notion_id(id)) return shell::fail("not a Notion page id");
    auto key = provider_key("notion");
    if (!key) return shell::fail("no Notion key on this device");
    TRY(net::HttpClient client, net::HttpClient::build(net::connector_timeout));
    TRY(shell::Json page, notion_get(client, *key, "/pages/" + id));
    shell::Json database = parent_database(client, *key, page);
    shell::Json blocks =
        results_of(notion_get(client, *key, "/blocks/" + id + "/children?page_size=" + std::to_string(block_page_size)));
    std::vector<NotionRelated> related = related_pages(client, *key, page, database);
    // The moves wait until here because the reads above still use page and database by reference.
    return NotionPage{std::move(page), std::move(database), std::move(blocks), std::move(related)};
}

shell::Result<shell::OrderedJson> notion_page(std::string id) {
    TRY(NotionPage page, read_notion_page(id));
    return notion_page_json(page);
}

}  // namespace vell::notion
