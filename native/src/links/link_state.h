#pragma once
// The pending deep link: the latest accepted one, until a page takes it.
#include <mutex>
#include <optional>
#include <string>

namespace vell {

struct LinkState {
    std::mutex mutex;
    std::optional<std::string> pending;
};

}  // namespace vell
