#pragma once
#include <optional>
#include <string>

#include "links/link_state.h"

namespace vell {

// Takes the pending link out: the page that asks first gets it, later calls get null.
std::optional<std::string> link_take(LinkState& state);

}  // namespace vell
