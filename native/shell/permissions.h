#pragma once
// The permission layer: which framework and plug-in commands ("plugin:module|command") a page
// may call, with URL scopes. Program commands are in no grant: the app origin may call them all,
// any other origin none.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct Scope {
    std::vector<std::string> allow;  // URL patterns: "https://**", "mailto:*", …
    std::vector<std::string> deny;
};

struct Grants {
    std::set<std::string> commands;         // granted "plugin:…|…" names
    std::map<std::string, Scope> scopes;    // by command name
};

class PermissionLayer {
public:
    PermissionLayer(Grants grants, std::string app_origin);
    // nullopt: allowed; else the refusal text "Command {name} not allowed by ACL".
    std::optional<std::string> check(std::string_view command, std::string_view origin) const;
    // Whether `url` is inside the command's scope (allow matches, no deny matches).
    bool in_scope(std::string_view command, std::string_view url) const;
    const Grants& grants() const { return grants_; }
    const std::string& app_origin() const { return app_origin_; }

private:
    Grants grants_;
    std::string app_origin_;
};

// Glob match of the framework's scope patterns: "*" any run of characters but "/", "**" any run.
bool scope_pattern_matches(std::string_view pattern, std::string_view url);

}  // namespace shell
