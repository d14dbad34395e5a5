/*
 * Parses version text into three numbers and a list of pre-release identifiers, and orders two
 * such versions. Parsing strips the prefix and build metadata, cuts at the first hyphen, then
 * splits both sides at dots; a bad part anywhere yields nullopt, not a partial version. Comparison
 * goes from the numbers to the pre-release list and stops at the first difference.
 */
#include "version.h"

#include <charconv>
#include <tuple>

namespace shell {
namespace {

std::optional<unsigned long> number(std::string_view text) {
    // "0" passes but "01" does not. Signs, trailing text and values too large for unsigned long
    // are refused below.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    unsigned long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        auto end = text.find(separator, start);
        // Without a further separator, end is npos and substr clips the length to the rest. Empty
        // parts are kept, so "1.2." gives "1", "2" and "".
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Pre-release identifiers: numbers compare as numbers and rank below words.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
    bool a_numeric = all_digits(a), b_numeric = all_digits(b);
    if (a_numeric && b_numeric) {
        // Compared as text, so no length can overflow: "10" beats "9" by its two digits.
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
    if (text.starts_with('v')) text.remove_prefix(1);
    // Cut before the hyphen search, so "1.2.3+a-b" is still a release.
    text = text.substr(0, text.find('+'));  // build metadata never counts
    auto dash = text.find('-');
    auto core = split(text.substr(0, dash), '.');
    if (core.size() != 3) return std::nullopt;
    Version version;
    auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major, version.minor = *minor, version.patch = *patch;
    if (dash != std::string_view::npos) {
        for (auto identifier : split(text.substr(dash + 1), '.')) {
            if (identifier.empty()) return std::nullopt;
            version.prerelease.emplace_back(identifier);
        }
    }
    return version;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
    if (auto order = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); order != 0)
        return order;
    // A release ranks above every pre-release of the same version.
    if (prerelease.empty() != other.prerelease.empty())
        return prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    for (size_t i = 0; i < prerelease.size() && i < other.prerelease.size(); ++i)
        if (auto order = compare_identifier(prerelease[i], other.prerelease[i]); order != 0) return order;
    // With all shared identifiers equal, the longer list ranks higher: "beta" is below "beta.1".
    return prerelease.size() <=> other.prerelease.size();
}

}  // namespace shell
