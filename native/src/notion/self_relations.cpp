/*
 * Picks the relation properties through which pages of one database refer to each other. The
 * database supplies the schema of each property and the page supplies its value, matched by
 * property name. A property that fails a test is left out without an error.
 */
#include "notion/self_relations.h"

#include "notion/notion_ids.h"

namespace vell::notion {

RelationPair relation_pair(std::string name, std::string synced) { return {std::move(name), std::move(synced)}; }

std::optional<RelationPair> match_self_relation(const std::string& name, const shell::Json& schema,
                                                const shell::Json& page, const std::string& database_key) {
    const shell::Json* synced = member_at(schema, "/relation/dual_property/synced_property_name");
    // A relation without a synced property gives the caller nothing to filter by.
    if (!synced || !synced->is_string()) return std::nullopt;
    const shell::Json* properties = member_at(page, "/properties");
    if (!properties || !properties->is_object()) return std::nullopt;
    auto property = properties->find(name);
    if (property == properties->end() || !property->is_object()) return std::nullopt;
    auto relation = property->find("relation");
    if (relation == property->end() || !relation->is_array()) return std::nullopt;
    // Both ids are compared without dashes, so the two spellings of one id match.
    if (strip_dashes(member_at(schema, "/relation/database_id")) != database_key) return std::nullopt;
    if (relation->empty()) return std::nullopt;
    return relation_pair(name, synced->get<std::string>());
}

std::vector<RelationPair> find_self_relations(const shell::Json& page, const shell::Json& database) {
    std::string database_key = strip_dashes(member_at(database, "/id"));
    const shell::Json* properties = member_at(database, "/properties");
    // An empty key must stop here: a schema without a database_id also strips to the empty text,
    // and would otherwise pass as a self-relation.
    if (database_key.empty() || !properties || !properties->is_object()) return {};
    std::vector<RelationPair> pairs;
    for (const auto& [name, schema] : properties->items())  // members are held in byte order
        if (auto pair = match_self_relation(name, schema, page, database_key)) pairs.push_back(std::move(*pair));
    return pairs;
}

}  // namespace vell::notion
