/*
 * Holds oversized replies between the thread that produces them and the single fetch that collects
 * them by token. Expiry has no timer: both storing and taking sweep out old entries first, under
 * one mutex.
 */
#include "large_answers.h"

#include <random>

namespace shell::gtk {

namespace {
std::string fresh_token() {
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) token += digits[random() % 16];
    return token;
}
}  // namespace

// Callers must already hold mutex_, which is not recursive, so locking here as well would
// deadlock.
void LargeAnswers::drop_expired() {
    auto now = std::chrono::steady_clock::now();
    std::erase_if(kept_, [now](const auto& entry) { return entry.second.until < now; });
}

std::string LargeAnswers::keep(std::string reply) {
    std::string token = fresh_token();
    std::lock_guard lock(mutex_);
    drop_expired();
    kept_.emplace(token, Kept{std::move(reply), std::chrono::steady_clock::now() + kept_for});
    return token;
}

std::optional<std::string> LargeAnswers::take(std::string_view token) {
    std::lock_guard lock(mutex_);
    drop_expired();
    auto found = kept_.find(token);
    if (found == kept_.end()) return std::nullopt;
    std::string reply = std::move(found->second.reply);
    kept_.erase(found);
    return reply;
}

}  // namespace shell::gtk
