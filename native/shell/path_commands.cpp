/*
 * Answers the page's path commands, some by pure text work on "/"-separated paths and one by
 * looking up a numbered base directory. A handler in the table reads its arguments from the call,
 * produces a Result<Json> and passes it to settle, which resolves or rejects the call. Bad
 * arguments and unknown folders travel back as failed Results, through TRY or an explicit check,
 * and reach the page as rejections. Joining and resolving both end in normalize, so its rules for
 * ".." and empty paths shape their answers too.
 */
#include "path_commands.h"

#include <cstdlib>
#include <filesystem>

#include "app.h"
#include "core_arguments.h"

namespace shell {

namespace path_text {

namespace {
// Empty parts are dropped, so "/a//b/" gives "a" and "b". The leading slash is lost with them, and
// a caller that cares whether the path is absolute has to test that itself.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// A path of slashes alone keeps one, so the root does not turn into an empty path: "a/b//" gives
// "a/b", "//" gives "/", and "" stays "".
std::string without_trailing_slashes(const std::string& path) {
    std::size_t end = path.find_last_not_of('/');
    return end == std::string::npos ? (path.empty() ? "" : "/") : path.substr(0, end + 1);
}
}  // namespace

// Lexical only: symbolic links are not followed, so "a/link/.." becomes "a".
std::string normalize(const std::string& path) {
    bool absolute = path.starts_with('/');
    std::vector<std::string> kept;
    for (auto& part : components(path)) {
        if (part == ".") continue;
        // A ".." cancels the name kept before it, but not another "..", which a relative path must
        // keep to climb further: "a/../../b" drops "a", keeps the second ".." and ends as "../b".
        if (part == ".." && !kept.empty() && kept.back() != "..") kept.pop_back();
        else if (part == ".." && absolute) continue;  // "/.." is "/"
        else kept.push_back(part);
    }
    std::string joined;
    for (auto& part : kept) joined += (joined.empty() ? "" : "/") + part;
    // When nothing is kept, an absolute path is "/" and a relative one ".", so the result is not
    // empty even for an empty input.
    if (absolute) return "/" + joined;
    return joined.empty() ? "." : joined;
}

// Every part is appended, an absolute one included, as a shell's "a/b" joining does.
std::string join(const std::vector<std::string>& parts) {
    // The doubled slash that an absolute part causes is removed by normalize: "/a" and "/b" make
    // "/a//b", then "/a/b". A list without any non-empty part gives ".".
    std::string joined;
    for (auto& part : parts) {
        if (part.empty()) continue;
        joined += (joined.empty() ? "" : "/") + part;
    }
    return normalize(joined);
}

// From right to left, up to the first absolute part; relative results start at `cwd`.
std::string resolve(const std::vector<std::string>& parts, const std::string& cwd) {
    // With the parts "a", "/b", "../c", the text grows from "../c" to "/b/../c"; that is absolute,
    // so "a" is not looked at and the answer is "/c".
    std::string resolved;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (part->empty()) continue;
        resolved = resolved.empty() ? *part : *part + "/" + resolved;
        if (part->starts_with('/')) return normalize(resolved);
    }
    // No part was absolute, so `cwd` goes in front; with no non-empty part the answer is `cwd`
    // itself, normalized.
    return normalize(resolved.empty() ? cwd : cwd + "/" + resolved);
}

Result<std::string> basename(const std::string& path, const std::optional<std::string>& ext) {
    std::string trimmed = without_trailing_slashes(path);
    std::string name = trimmed.substr(trimmed.find_last_of('/') == std::string::npos ? 0 : trimmed.find_last_of('/') + 1);
    // "/" arrives here with an empty name, since its one slash is also the last one. It fails like
    // "", "." and "..", none of which names a file.
    if (name.empty() || name == "." || name == "..") return fail("the path \"" + path + "\" has no file name");
    // The suffix is compared as plain text, dot included: "a.txt" loses ".txt" to become "a", but
    // with "txt" it becomes "a.". The size test keeps a name that equals the suffix, so the answer
    // is not empty.
    if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) name.resize(name.size() - ext->size());
    return name;
}

// The path is cut as written, without resolving "..", so "a/.." gives "a". A path with no slash
// left after trimming, such as "a/", has the parent ".".
std::string dirname(const std::string& path) {
    std::string trimmed = without_trailing_slashes(path);
    std::size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // Trimming again removes doubled separators: "a//b" is cut to "a/" and then to "a". For "/a"
    // the cut leaves nothing, which stands for the root.
    std::string parent = without_trailing_slashes(trimmed.substr(0, slash));
    return parent.empty() ? "/" : parent;
}

// Without the dot; a leading dot (".profile") names a file, not an extension.
Result<std::string> extname(const std::string& path) {
    TRY(auto name, basename(path, std::nullopt));
    // The last dot counts, so "a.tar.gz" gives "gz". A name that ends in a dot fails, as its
    // extension would be empty.
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return fail("the path \"" + path + "\" has no extension");
    return name.substr(dot + 1);
}

}  // namespace path_text

namespace {

// An unset, empty or relative value gives the fallback, so these variables cannot make a folder
// depend on the working directory.
std::filesystem::path environment_or(const char* variable, const std::filesystem::path& fallback) {
    const char* value = std::getenv(variable);
    return value && *value == '/' ? std::filesystem::path(value) : fallback;
}

std::filesystem::path home() { return environment_or("HOME", "/"); }
std::filesystem::path cache_root() { return environment_or("XDG_CACHE_HOME", home() / ".cache"); }

// The page's path wrappers number the base directories 1 to 23 in this order. The user's
// media folders are the XDG user-directory defaults under HOME; configuration and data come
// from the backend (which reads XDG_CONFIG_HOME and XDG_DATA_HOME); "App…" folders are named
// after the application identifier.
Result<std::filesystem::path> folder(const AppHandle& app, int64_t number) {
    auto& backend = const_cast<AppHandle&>(app).backend();
    switch (number) {
        case 1: return home() / "Music";                  // Audio
        case 2: return cache_root();                      // Cache
        case 3: return backend.config_dir();              // Config
        case 4: return backend.data_dir();                // Data
        case 5: return backend.data_dir();                // LocalData
        case 6: return home() / "Documents";              // Document
        case 7: return home() / "Downloads";              // Download
        case 8: return home() / "Pictures";               // Picture
        case 9: return home() / "Public";                 // Public
        case 10: return home() / "Videos";                // Video
        case 11: return app.resource_dir();               // Resource
        case 12: return environment_or("TMPDIR", "/tmp");  // Temp
        case 13: return app.app_config_dir();             // AppConfig
        case 14: return app.app_data_dir();               // AppData
        case 15: return app.app_data_dir();               // AppLocalData
        case 16: return cache_root() / app.config().package.identifier;  // AppCache
        case 17: {                                        // AppLog
            // This lookup can fail, so its failure is passed on before "logs" is appended.
            TRY(auto data, app.app_data_dir());
            return data / "logs";
        }
        case 18: return home() / "Desktop";               // Desktop
        case 19: return home() / ".local" / "bin";        // Executable
        case 20: return backend.data_dir() / "fonts";     // Font
        case 21: return home();                           // Home
        case 22: {                                        // Runtime
            // Unlike the cache and temporary folders, this one has no fallback: an unset or
            // relative value is a failure.
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            if (!runtime || *runtime != '/') return fail("the runtime folder is unknown: XDG_RUNTIME_DIR is not set");
            return std::filesystem::path(runtime);
        }
        case 23: return home() / "Templates";             // Template
        default: return fail("unknown base directory " + std::to_string(number));
    }
}

// A missing argument and one of the wrong type give the same failure. `key` and `command` are used
// to name the culprit in its text.
Result<std::string> string_argument(const Invoke& call, const char* key, std::string_view command) {
    const Json* value = argument(call, key);
    if (!value || !value->is_string()) return fail(invalid_argument(key, command, "a string"));
    return value->get<std::string>();
}

// One element that is not a string fails the whole list. An empty list is accepted; join then
// answers "." and resolve the working directory.
Result<std::vector<std::string>> paths_argument(const Invoke& call, std::string_view command) {
    const Json* value = argument(call, "paths");
    std::string expected = "a list of strings";
    if (!value || !value->is_array()) return fail(invalid_argument("paths", command, expected));
    std::vector<std::string> paths;
    for (auto& item : *value) {
        if (!item.is_string()) return fail(invalid_argument("paths", command, expected));
        paths.push_back(item.get<std::string>());
    }
    return paths;
}

// The handlers in this table answer through here, so a failed Result reaches the page as a
// rejection carrying its error value.
void settle(Invoke& call, const Result<Json>& answer) {
    if (answer) call.responder.resolve(*answer);
    else call.responder.reject(answer.error());
}

// `work` is a plain function pointer, so a lambda passed here cannot capture anything. It runs
// only once "path" has proved to be a string.
Result<Json> on_path(const Invoke& call, std::string_view command, Result<std::string> (*work)(const std::string&)) {
    TRY(auto path, string_argument(call, "path", command));
    TRY(auto answer, work(path));
    return Json(answer);
}

Result<Json> basename_command(const Invoke& call) {
    TRY(auto path, string_argument(call, "path", "basename"));
    std::optional<std::string> ext;
    // A null "ext" counts as absent, while any other value that is not a string is refused.
    if (const Json* value = argument(call, "ext"); value && !value->is_null()) {
        if (!value->is_string()) return fail(invalid_argument("ext", "basename", "a string"));
        ext = value->get<std::string>();
    }
    TRY(auto name, path_text::basename(path, ext));
    return Json(name);
}

Result<Json> resolve_directory_command(const AppHandle& app, const Invoke& call) {
    const Json* directory = argument(call, "directory");
    // Fractional numbers are refused here, even 1.0; integers outside the numbered range get
    // through and fail in folder().
    if (!directory || !directory->is_number_integer())
        return fail(invalid_argument("directory", "resolve_directory", "a base-directory number"));
    TRY(auto base, folder(app, directory->get<int64_t>()));
    std::string path;
    if (const Json* value = argument(call, "path"); value && !value->is_null()) {
        if (!value->is_string()) return fail(invalid_argument("path", "resolve_directory", "a string"));
        path = value->get<std::string>();
    }
    // Because join appends absolute parts, a base of "/home/u" with "/x" gives "/home/u/x". An
    // absent path is empty and skipped, which leaves the normalized base.
    return Json(path_text::join({base.string(), path}));
}

}  // namespace

// The keys are the full command names, while the handlers pass the short name on for error texts.
// emplace keeps an entry that already exists, so a name registered earlier wins.
void add_path_commands(std::map<std::string, CoreCommand, std::less<>>& table) {
    using path_text::normalize;
    table.emplace("plugin:path|normalize", [](AppHandle&, Invoke& call) {
        settle(call, on_path(call, "normalize", [](const std::string& p) -> Result<std::string> { return normalize(p); }));
    });
    table.emplace("plugin:path|dirname", [](AppHandle&, Invoke& call) {
        settle(call, on_path(call, "dirname", [](const std::string& p) -> Result<std::string> { return path_text::dirname(p); }));
    });
    table.emplace("plugin:path|extname", [](AppHandle&, Invoke& call) { settle(call, on_path(call, "extname", path_text::extname)); });
    table.emplace("plugin:path|is_absolute", [](AppHandle&, Invoke& call) {
        auto path = string_argument(call, "path", "is_absolute");
        // Both arms are spelled as Result<Json> because the conditional operator needs one common
        // type. An empty path is not absolute and answers false.
        settle(call, path ? Result<Json>(Json(path->starts_with('/'))) : Result<Json>(fail(path.error())));
    });
    table.emplace("plugin:path|basename", [](AppHandle&, Invoke& call) { settle(call, basename_command(call)); });
    table.emplace("plugin:path|join", [](AppHandle&, Invoke& call) {
        auto paths = paths_argument(call, "join");
        settle(call, paths ? Result<Json>(Json(path_text::join(*paths))) : Result<Json>(fail(paths.error())));
    });
    table.emplace("plugin:path|resolve", [](AppHandle&, Invoke& call) {
        auto paths = paths_argument(call, "resolve");
        std::error_code error;
        // The overload with an error code does not throw when the working directory cannot be
        // read, for example after it was deleted; "/" then takes its place.
        std::string cwd = std::filesystem::current_path(error).string();
        settle(call, paths ? Result<Json>(Json(path_text::resolve(*paths, error ? "/" : cwd))) : Result<Json>(fail(paths.error())));
    });
    table.emplace("plugin:path|resolve_directory", [](AppHandle& app, Invoke& call) { settle(call, resolve_directory_command(app, call)); });
}

}  // namespace shell
