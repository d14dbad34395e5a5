/*
 * Derives a device name from the computer name that scutil prints, with a fixed name as fallback.
 * Output "Studio Mac" with a line break becomes "studio-mac".
 */
#include "runner/machine_name.h"

#include <algorithm>

#include "runner/child_process.h"
#include "runner/unicode_text.h"
#include "base/text/utf8.h"

namespace vell {

std::string device_name_from(std::string_view output) {
    if (!is_valid_utf8(output)) return "this-mac";
    // Trimming precedes the replacement, so spaces at the ends do not become dashes.
    std::string name = lower_case(trim_white_space(output));
    std::replace(name.begin(), name.end(), ' ', '-');
    return name.empty() ? "this-mac" : name;
}

std::string machine_name() {
    auto output = run_captured({"scutil", {"--get", "ComputerName"}, std::nullopt});
    if (!output) return "this-mac";
    return device_name_from(output->standard_output);
}

}  // namespace vell
