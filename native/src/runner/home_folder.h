#pragma once
// Where this device's settings live. Only HOME is consulted, so the runner script, started
// with the same environment, finds the same files.
#include <filesystem>

namespace vell {

// HOME when it is set and valid UTF-8 (it may be empty: paths are then relative), else "/".
std::filesystem::path home_dir();

// HOME/.config/vell. Creates nothing.
std::filesystem::path runner_config_dir();

// HOME/.config/vell/runner.json.
std::filesystem::path runner_settings_path();

}  // namespace vell
