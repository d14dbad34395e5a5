/*
 * Judges command arguments by their text alone, before they are placed in a CRM request. The UTF-8
 * helpers scan bytes without decoding them, and the text check built on them also serves the link
 * check, which adds its own scheme and line rules. The checks of optional values answer true for a
 * bad value and accept an absent one, while the others answer true for a good one.
 */
#include "tamo/crm_checks.h"

#include <algorithm>

#include "net/json_text.h"

namespace vell::tamo {

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_ascii_alphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// In UTF-8 the controls U+0080-U+009F are the byte 0xC2 followed by 0x80-0x9F.
bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed a byte such as 0xC3 would be negative and count
        // as below 0x20.
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size()) {
            unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

// Unicode scalar values: every byte that does not continue a sequence starts one.
std::size_t character_count(std::string_view text) {
    // The two bytes 0xC3 0xA9 count once: the mask turns them into 0xC0 and 0x80, and only the
    // second is a continuation.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

bool is_uuid(std::string_view text) {
    std::size_t digits = 0;
    for (char c : text) {
        if (c == '-') continue;
        if (!is_hex_digit(c)) return false;
        ++digits;
    }
    return digits == 32;
}

bool is_clean_text(std::string_view text, std::size_t most) {
    return character_count(text) <= most && !has_control_character(text);
}

bool is_bad_link(const std::optional<std::string>& link) {
    if (!link) return false;
    const std::string& text = *link;
    // is_clean_text lets the line feed through, so a link needs its own test for it.
    bool good = text.size() >= 8 && text.starts_with("https://") && is_clean_text(text, link_limit) &&
                text.find('\n') == std::string::npos;
    return !good;
}

bool is_source_ref(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == ':'; });
}

bool is_bad_payload(const std::optional<shell::Json>& payload) {
    if (!payload) return false;
    return !payload->is_object() || net::compact_json(*payload).size() > payload_limit;
}

}  // namespace vell::tamo
