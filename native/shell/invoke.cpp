#include "invoke.h"

#include <atomic>

namespace shell {

struct Responder::Shared {
    Sink sink;
    std::atomic<bool> answered = false;
};

Responder::Responder(Sink sink) : shared_(std::make_shared<Shared>()) { shared_->sink = std::move(sink); }

// The flag is taken before the sink runs, so two threads racing to answer send one answer.
static void answer_once(Responder::Sink& sink, std::atomic<bool>& answered, bool ok, OrderedJson value) {
    if (answered.exchange(true)) return;
    if (sink) sink(ok, std::move(value));
}

void Responder::resolve(OrderedJson value) const { answer_once(shared_->sink, shared_->answered, true, std::move(value)); }

void Responder::reject(OrderedJson value) const { answer_once(shared_->sink, shared_->answered, false, std::move(value)); }

bool Responder::answered() const { return shared_->answered.load(); }

}  // namespace shell
