#pragma once
// Operating-system failures as the page is told them: the system's message, then
// " (os error N)".
#include <string>

namespace vell::studio {

std::string os_error_text(int error_number);

}  // namespace vell::studio
