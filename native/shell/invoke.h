#pragma once
// One command call from a page, as the framework hands it to a handler.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "json.h"

namespace shell {

struct RawBody {
    std::vector<uint8_t> bytes;
    std::map<std::string, std::string> headers;  // names lower-cased
};

using InvokeBody = std::variant<Json, RawBody>;

// Answers a call exactly once; later answers are dropped. Safe to move to and use from any thread.
// Answers are ordered JSON so that the few records with a fixed member order keep it; a `Json`
// answer converts with its members in byte order, as native answers are written.
class Responder {
public:
    using Sink = std::function<void(bool ok, OrderedJson value)>;
    explicit Responder(Sink sink);
    void resolve(OrderedJson value) const;
    void reject(OrderedJson value) const;
    bool answered() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

struct Invoke {
    std::string command;
    InvokeBody body = Json::object();
    std::string window_label;  // the calling window
    std::string origin;        // the calling page's origin, e.g. "vell-app://localhost"
    Responder responder;
};

}  // namespace shell
