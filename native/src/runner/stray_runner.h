#pragma once
// A runner found by its command line: started by another instance of the program, by hand, or
// left from an earlier run.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vell {

// The first process id that `pgrep -f "vell-runner.mjs run"` prints; none when the tool cannot
// run or prints nothing usable.
std::optional<uint32_t> find_stray_runner();

// The process id on the first line of the tool's output: white space around it allowed, an
// optional "+", then decimal digits that fit 32 bits. Later lines never count.
std::optional<uint32_t> first_process_id(std::string_view output);

}  // namespace vell
