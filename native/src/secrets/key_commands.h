#pragma once
// The web page's commands for the keys held on this device.
#include <string>

#include "shell/result.h"

namespace vell {

// Stores the trimmed value under the name (used as sent, even empty); a blank value removes
// the name. The document is written even when nothing changed. Failure: the system error text.
shell::Unit runner_set_key(std::string name, std::string value);

// Whether a Notion key is held.
bool notion_available();

}  // namespace vell
