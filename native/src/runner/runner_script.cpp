/*
 * Picks the script's path by one existence check: the installed copy wins, and the development
 * path is the answer whenever the resource folder or the script in it cannot be found.
 */
#include "runner/runner_script.h"

#include <sys/stat.h>

#include "build_settings.h"

namespace vell {

std::filesystem::path runner_script_path_in(const shell::Result<std::filesystem::path>& resource_dir) {
    if (resource_dir) {
        std::filesystem::path installed = *resource_dir / "runner" / "vell-runner.mjs";
        struct stat info;
        if (::stat(installed.c_str(), &info) == 0) return installed;
    }
    return std::filesystem::path(build::runner_dev_dir) / "vell-runner.mjs";
}

std::filesystem::path runner_script_path(shell::AppHandle& app) { return runner_script_path_in(app.resource_dir()); }

}  // namespace vell
