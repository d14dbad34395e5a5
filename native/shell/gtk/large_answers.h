#pragma once
// Answers too large to hand to the page in one piece: the engine's hand-over of one reply
// value copies and converts it on the event loop (about 0.8 s for 100 MB), so a large reply
// waits here and the page fetches it from the app origin, which streams it in chunks.
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace shell::gtk {

// The path under the app origin that serves a waiting answer: this, then its token.
inline constexpr std::string_view large_answer_path = "/__vell/answer/";
// Replies past this size take the fetch.
inline constexpr std::size_t large_answer_bytes = 1024 * 1024;

class LargeAnswers {
public:
    // Keeps the reply text and answers the unguessable token it is fetched by. Any thread.
    std::string keep(std::string reply);
    // The reply, once: it is forgotten as it is taken. Any thread.
    std::optional<std::string> take(std::string_view token);

private:
    // A page that never fetches (it went away) must not keep 100 MB alive for good.
    static constexpr std::chrono::seconds kept_for{60};
    struct Kept {
        std::string reply;
        std::chrono::steady_clock::time_point until;
    };
    void drop_expired();
    std::mutex mutex_;
    std::map<std::string, Kept, std::less<>> kept_;
};

}  // namespace shell::gtk
