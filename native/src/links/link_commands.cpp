/*
 * Reads and clears the pending link under one lock, so two callers never share it.
 */
#include "links/link_commands.h"

#include <mutex>
#include <utility>

namespace vell {

std::optional<std::string> link_take(LinkState& state) {
    std::lock_guard lock(state.mutex);
    return std::exchange(state.pending, std::nullopt);
}

}  // namespace vell
