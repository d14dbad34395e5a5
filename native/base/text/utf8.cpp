#include "base/text/utf8.h"

#include <cstddef>
#include <cstdint>

namespace vell {
namespace {

// Length of the well-formed sequence that starts at `at`, or 0 when it is not one.
std::size_t sequence_length(std::string_view bytes, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };
    uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length;
    uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead == 0xED) length = 3, high = 0x9F;  // no surrogates
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead == 0xF4) length = 4, high = 0x8F;  // nothing above U+10FFFF
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else return 0;
    if (at + 1 >= bytes.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at + i >= bytes.size() || (byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

// How many bytes an invalid sequence at `at` spans: its lead byte and the continuation bytes
// that could still belong to it, so each broken sequence becomes one replacement character.
std::size_t invalid_length(std::string_view bytes, std::size_t at) {
    std::size_t length = 1;
    for (std::size_t need = 1; need < 4; ++need) {
        std::string_view prefix = bytes.substr(at, need + 1);
        if (prefix.size() <= need || (static_cast<uint8_t>(prefix[need]) & 0xC0) != 0x80) break;
        // Extend only while the prefix could still start a well-formed sequence.
        std::string padded(prefix);
        padded.append(4 - need - 1, '\x80');
        if (sequence_length(padded, 0) == 0) break;
        length = need + 1;
    }
    return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = sequence_length(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = sequence_length(bytes, at);
        if (length > 0) {
            text.append(bytes.substr(at, length));
            at += length;
        } else {
            text.append("\xEF\xBF\xBD");
            at += invalid_length(bytes, at);
        }
    }
    return text;
}

}  // namespace vell
