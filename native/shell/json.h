#pragma once
// JSON values. Objects keep their members in ascending byte order of the member names
// (std::map over std::string compares bytes as unsigned char), which is the order every
// native answer and settings file is written in; `OrderedJson` keeps insertion order for the
// few records whose member order is fixed.
#include <nlohmann/json.hpp>

namespace shell {
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
}  // namespace shell
