#pragma once
// A Notion page for the page's card and sheet: the page, its parent database, its first blocks
// and the pages related to it within that database. Only the read of the page decides whether
// the command succeeds; the other reads add what they can.
#include <string>
#include <vector>

#include "shell/json.h"
#include "shell/result.h"

namespace vell::notion {

struct NotionRelated {
    std::string property;
    shell::Json pages;  // array
};

struct NotionPage {
    shell::Json page;
    shell::Json database;  // null when there is none or it could not be read
    shell::Json blocks;    // array
    std::vector<NotionRelated> related;
};

// The records in their fixed member order: page, database, blocks, related; property, pages.
shell::OrderedJson notion_related_json(const NotionRelated& related);
shell::OrderedJson notion_page_json(const NotionPage& page);
std::string serialize_notion_related(const NotionRelated& related);
std::string serialize_notion_page(const NotionPage& page);

shell::Result<NotionPage> read_notion_page(const std::string& id);

// Command `notion_page`.
shell::Result<shell::OrderedJson> notion_page(std::string id);

}  // namespace vell::notion
