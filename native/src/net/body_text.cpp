/*
 * Turns the raw bytes of a body into UTF-8 text in two steps: the charset label is read from the
 * Content-Type value, then it picks the decoder. UTF-8 labels go to the lossy decoder, other
 * labels to iconv, and a label iconv refuses falls back to the lossy decoder.
 */
#include "net/body_text.h"

#include <iconv.h>

#include <array>
#include <cerrno>

#include "base/text/utf8.h"

namespace vell::net {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}


// Expects a lower-case label, as charset_of returns it. The empty label counts as UTF-8, so a body
// without a charset never reaches iconv.
bool is_utf8_label(std::string_view label) {
    return label.empty() || label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8";
}

// Labels that browsers, and so the services' own clients, read as windows-1252.
std::string iconv_name(const std::string& label) {
    static constexpr std::array<std::string_view, 8> latin1 = {
        "iso-8859-1", "iso8859-1", "latin1", "l1", "us-ascii", "ascii", "iso_8859-1", "cp1252"};
    for (std::string_view alias : latin1)
        if (label == alias) return "WINDOWS-1252";
    return label;
}

// Converts piece by piece through a fixed buffer; iconv itself advances the input pointer and
// count, so each round resumes where the last one stopped.
std::string decode_with_iconv(iconv_t converter, std::string_view bytes) {
    std::string out;
    std::array<char, 4096> buffer;
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    while (in_left > 0) {
        char* next = buffer.data();
        size_t out_left = buffer.size();
        size_t done = iconv(converter, &in, &in_left, &next, &out_left);
        // Appended before the result is checked, because the characters converted ahead of a bad
        // byte are already in the buffer.
        out.append(buffer.data(), next);
        if (done != static_cast<size_t>(-1)) continue;
        // The buffer is full but the input is fine; the next round goes on with an empty buffer.
        if (errno == E2BIG) continue;
        out.append(replacement);  // EILSEQ: skip the byte; EINVAL: the input ends mid-sequence
        if (errno == EINVAL) break;
        ++in;
        --in_left;
    }
    return out;
}

}  // namespace

std::string charset_of(std::string_view content_type) {
    size_t semicolon = content_type.find(';');
    while (semicolon != std::string_view::npos) {
        std::string_view rest = content_type.substr(semicolon + 1);
        size_t end = rest.find(';');
        std::string_view parameter = trim_spaces(rest.substr(0, end));
        size_t equals = parameter.find('=');
        if (equals != std::string_view::npos) {
            std::string name;
            for (char c : trim_spaces(parameter.substr(0, equals))) name += ascii_lower(c);
            if (name == "charset") {
                std::string_view value = trim_spaces(parameter.substr(equals + 1));
                // The length check keeps a lone quote mark from being taken as both the opening
                // and the closing one.
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                    value = value.substr(1, value.size() - 2);
                std::string label;
                for (char c : value) label += ascii_lower(c);
                return label;
            }
        }
        // The end was found within rest, so it is shifted back to a position in the whole value:
        // in "a/b; q=1; charset=l1" the first semicolon is at 3 and end is 4, which gives 3 + 1 +
        // 4 = 8, the second semicolon.
        semicolon = end == std::string_view::npos ? end : semicolon + 1 + end;
    }
    return "";
}


std::string decode_body_text(std::string_view bytes, std::string_view content_type) {
    std::string label = charset_of(content_type);
    if (!is_utf8_label(label)) {
        iconv_t converter = iconv_open("UTF-8", iconv_name(label).c_str());
        if (converter != reinterpret_cast<iconv_t>(-1)) {
            std::string text = decode_with_iconv(converter, bytes);
            iconv_close(converter);
            return text;
        }
    }
    // Drops a leading byte order mark, which would otherwise go to the decoder as part of the
    // text.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return decode_utf8_lossy(bytes);
}

}  // namespace vell::net
