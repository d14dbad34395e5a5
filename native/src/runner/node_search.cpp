/*
 * Looks for node in a fixed list of folders, in order, and joins that same list into the PATH
 * value, so the lookup and the runner's processes agree on the folders.
 */
#include "runner/node_search.h"

#include <sys/stat.h>

#include "runner/home_folder.h"
#include "base/text/utf8.h"

namespace vell {

std::vector<std::filesystem::path> node_search_dirs() {
    return {home_dir() / ".local/bin", "/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin"};
}

std::optional<std::filesystem::path> find_node(const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        std::filesystem::path candidate = folder / "node";
        struct stat info;
        // stat follows links, so a link whose target is gone fails here and the search moves on to
        // the next folder.
        if (::stat(candidate.c_str(), &info) == 0) return candidate;
    }
    return std::nullopt;
}

std::string path_value_of(const std::vector<std::filesystem::path>& folders) {
    std::string value;
    for (const std::filesystem::path& folder : folders) {
        if (!value.empty()) value += ':';
        value += decode_utf8_lossy(folder.native());
    }
    return value;
}

std::string runner_path_value() { return path_value_of(node_search_dirs()); }

}  // namespace vell
