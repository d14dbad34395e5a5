#pragma once
// Files that hold secrets (the runner's session, provider keys, the CRM password): readable by
// the user alone, and replaced whole so that a failed write never loses the previous content.
#include <filesystem>
#include <string>

#include "shell/result.h"

namespace vell {

// Creates the folder and its missing parents with mode 0700 and, where this user may, gives the
// folder itself mode 0700. Failure (the folder cannot be made): the system error text.
shell::Unit make_private_folder(const std::filesystem::path& folder);

// Writes `text` to a temporary file of mode 0600 beside `path`, flushes it to the disk and
// renames it over `path`. On failure the temporary file is removed, `path` is left as it was,
// and the answer is the system error text.
shell::Unit replace_private_file(const std::filesystem::path& path, const std::string& text);

}  // namespace vell
