#pragma once
// The device name the runner registers under: the computer name in lower case with dashes for
// spaces, or "this-mac" where the system does not tell it.
#include <string>
#include <string_view>

namespace vell {

// From `scutil --get ComputerName`; never empty.
std::string machine_name();

// The device name the tool's output gives.
std::string device_name_from(std::string_view output);

}  // namespace vell
