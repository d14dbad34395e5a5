#pragma once
// The relation properties of a database that point back into the same database and hold pages
// on this page: the related pages are read through each one's synced property.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/json.h"

namespace vell::notion {

// (property name, synced property name)
using RelationPair = std::pair<std::string, std::string>;

RelationPair relation_pair(std::string name, std::string synced);

// The pair for one property of the database's "properties", when it is a self-relation that
// is not empty on this page.
std::optional<RelationPair> match_self_relation(const std::string& name, const shell::Json& schema,
                                                const shell::Json& page, const std::string& database_key);

// Every such pair, in ascending byte order of the property names.
std::vector<RelationPair> find_self_relations(const shell::Json& page, const shell::Json& database);

}  // namespace vell::notion
