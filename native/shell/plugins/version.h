#pragma once
// Semantic versions ("0.3.48", "v1.2.0-beta.2"), compared by the semver precedence rules.
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct Version {
    unsigned long major = 0, minor = 0, patch = 0;
    std::vector<std::string> prerelease;  // empty: a release

    static std::optional<Version> parse(std::string_view text);
    std::strong_ordering operator<=>(const Version& other) const;
    bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

}  // namespace shell
