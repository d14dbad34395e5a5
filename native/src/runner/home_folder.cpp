/*
 * Derives the settings paths from HOME, which is read anew on each call, so a changed environment
 * takes effect at once.
 */
#include "runner/home_folder.h"

#include <cstdlib>

#include "base/text/utf8.h"

namespace vell {

std::filesystem::path home_dir() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || !is_valid_utf8(home)) return "/";
    return home;
}

std::filesystem::path runner_config_dir() { return home_dir() / ".config" / "vell"; }

std::filesystem::path runner_settings_path() { return runner_config_dir() / "runner.json"; }

}  // namespace vell
