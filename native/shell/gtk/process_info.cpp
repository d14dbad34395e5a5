#include <unistd.h>

#include <fstream>
#include <iterator>

#include "gtk_parts.h"

namespace shell::gtk {

std::vector<std::string> command_line() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// The program file as it was named at start. An installed update replaces the program's folder,
// after which the process's own link names the old, removed file; a restart must start the
// file that now stands at the program's path.
namespace {
const std::filesystem::path launched_program = [] {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("/proc/self/exe") : self;
}();
}  // namespace

std::filesystem::path executable_dir() {
    return launched_program.is_absolute() && launched_program != "/proc/self/exe" ? launched_program.parent_path()
                                                                                   : std::filesystem::current_path();
}

// The same program, with the same arguments and environment, in place of this process.
void relaunch_process() {
    std::vector<std::string> arguments = command_line();
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(launched_program.c_str(), argv.data());
    std::perror("restart failed");
}

}  // namespace shell::gtk
