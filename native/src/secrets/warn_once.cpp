/*
 * Compares a warning with the last one written and hands it to the writer only when it differs.
 */
#include "secrets/warn_once.h"

#include "runner/runner_log.h"

namespace vell {

void LastWarning::warn(std::string_view text, const Writer& write) {
    std::lock_guard lock(mutex_);
    if (last_ == text) return;
    write(std::string(text) + " \u2014 the provider keys are read from and kept in runner.json");
    // Set only after the write returns, so a warning whose writer throws is tried again.
    last_ = std::string(text);
}

void warn_once(std::string_view text) {
    static LastWarning slot;
    slot.warn(text, [](std::string_view line) { append_log_line(line); });
}

}  // namespace vell
