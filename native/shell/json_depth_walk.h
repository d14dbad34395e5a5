#pragma once
// The iterative depth walk of json_within_depth; included by json_depth.h.
#include <utility>
#include <vector>

namespace shell {

template <class J>
bool json_within_depth(const J& value, std::size_t most) {
    std::vector<std::pair<const J*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        if (depth + 1 > most) return false;
        for (const J& child : *node) pending.emplace_back(&child, depth + 1);
    }
    return true;
}

}  // namespace shell
