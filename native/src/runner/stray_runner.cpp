/*
 * Searches the running processes through pgrep and reduces what it prints to one process id.
 * Output that cannot be read strictly as a number gives none.
 */
#include "runner/stray_runner.h"

#include <charconv>

#include "runner/child_process.h"
#include "runner/unicode_text.h"
#include "base/text/utf8.h"

namespace vell {

std::optional<uint32_t> first_process_id(std::string_view output) {
    if (output.empty() || !is_valid_utf8(output)) return std::nullopt;
    std::string_view line = output.substr(0, output.find('\n'));
    if (line.size() < output.size() && line.ends_with('\r')) line.remove_suffix(1);
    line = trim_white_space(line);
    // from_chars accepts no plus sign, so one is dropped here; a second one fails the digit test
    // below.
    if (line.starts_with('+')) line.remove_prefix(1);
    if (line.empty() || line.front() < '0' || line.front() > '9') return std::nullopt;
    uint32_t id = 0;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), id);
    // The whole line must be a number that fits: "4294967296" overflows and "12 34" stops at the
    // space, so both give none.
    if (error != std::errc() || end != line.data() + line.size()) return std::nullopt;
    return id;
}

std::optional<uint32_t> find_stray_runner() {
    auto output = run_captured({"pgrep", {"-f", "vell-runner.mjs run"}, std::nullopt});
    if (!output) return std::nullopt;
    return first_process_id(output->standard_output);
}

}  // namespace vell
