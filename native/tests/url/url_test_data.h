#pragma once
// Reads the URL Standard's conformance files kept in tests/data/url.
#include <fstream>
#include <sstream>
#include <string>

#include "shell/json.h"

namespace url_test_data {

// A script reads "\ud900" as a lone surrogate and the URL parser sees U+FFFD in its place; the
// JSON reader refuses lone surrogates, so they are turned into that replacement first.
inline std::string replace_lone_surrogates(const std::string& text) {
    const auto escape_at = [&](std::size_t i, char lo, char hi) {
        if (i + 6 > text.size() || text[i] != '\\' || (text[i + 1] != 'u' && text[i + 1] != 'U')) return false;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
        const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 3])));
        return c == 'd' && d >= lo && d <= hi;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {  // an escaped backslash
            out += "\\\\";
            ++i;
            continue;
        }
        const bool high = escape_at(i, '8', 'b');
        const bool low = escape_at(i, 'c', 'f');
        if (high && escape_at(i + 6, 'c', 'f')) {
            out += text.substr(i, 12);
            i += 11;
        } else if (high || low) {
            out += "\\ufffd";
            i += 5;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

inline shell::Json load(const std::string& name) {
    std::ifstream file(std::string(VELL_TESTDATA_DIR) + "/url/" + name);
    if (!file) throw std::runtime_error("cannot read " + name);
    std::stringstream text;
    text << file.rdbuf();
    return shell::Json::parse(replace_lone_surrogates(text.str()));
}

}  // namespace url_test_data
