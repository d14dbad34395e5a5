#pragma once
// Where the runner script is: in the resource folder beside the program, else (a development
// build run from its source tree) in the repository's runner folder.
#include <filesystem>

#include "shell/app.h"
#include "shell/result.h"

namespace vell {

// Existence is not checked for the development path.
std::filesystem::path runner_script_path(shell::AppHandle& app);

// The same rule over an already resolved resource folder.
std::filesystem::path runner_script_path_in(const shell::Result<std::filesystem::path>& resource_dir);

}  // namespace vell
