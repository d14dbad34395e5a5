#pragma once
// The framework's "plugin:path|…" commands: lexical POSIX path work, plus the user's folders.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core_commands.h"
#include "result.h"

namespace shell {

class AppHandle;

namespace path_text {
std::string normalize(const std::string& path);
std::string join(const std::vector<std::string>& parts);
std::string resolve(const std::vector<std::string>& parts, const std::string& cwd);
Result<std::string> basename(const std::string& path, const std::optional<std::string>& ext);
std::string dirname(const std::string& path);
Result<std::string> extname(const std::string& path);
}  // namespace path_text

void add_path_commands(std::map<std::string, CoreCommand, std::less<>>& table);

}  // namespace shell
