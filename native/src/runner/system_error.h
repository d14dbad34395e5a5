#pragma once
// The operating system's error as the commands answer it: its message, then " (os error N)".
#include <string>

namespace vell {

std::string system_error_text(int error_number);

}  // namespace vell
