#pragma once
// A warning written to the runner log once while it stays the same text: the key reads that
// warn run on every status poll and every CRM or Notion call.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// Only the last text is remembered: A, B, A are written three times.
class LastWarning {
public:
    using Writer = std::function<void(std::string_view line_text)>;
    // The line is written while the lock is held, so two threads warning at once write once.
    void warn(std::string_view text, const Writer& write);

private:
    std::mutex mutex_;
    std::optional<std::string> last_;
};

// The text followed by " — the provider keys are read from and kept in runner.json", through
// the process-wide slot, to the runner log. Callers holding RunnerState may call it; it never
// takes RunnerState.
void warn_once(std::string_view text);

}  // namespace vell
