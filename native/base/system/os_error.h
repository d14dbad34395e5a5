#pragma once
// An operating-system failure as the program says it: the system's message, then
// " (os error N)". The one wording for errno values, in the framework and the program alike.
#include <string>

namespace vell {

std::string os_error_text(int error_number);

}  // namespace vell
