#pragma once
// Where Node.js is looked for: five fixed folders, never the inherited PATH, so the runner
// runs with the same node whatever started the program.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// HOME/.local/bin, /opt/homebrew/bin, /usr/local/bin, /usr/bin, /bin.
std::vector<std::filesystem::path> node_search_dirs();

// The first folder's "node" that exists (anything of that name counts).
std::optional<std::filesystem::path> find_node(const std::vector<std::filesystem::path>& folders);

// The folders joined with ":", the PATH of the runner's processes.
std::string path_value_of(const std::vector<std::filesystem::path>& folders);

// path_value_of(node_search_dirs()).
std::string runner_path_value();

}  // namespace vell
