/*
 * Turns the host part of a URL into its canonical text. Bracketed input is read as IPv6 into eight
 * pieces and written back in compressed form; an opaque host is just checked and percent-encoded.
 * Any other host is percent-decoded, mapped to ASCII, and then, if its last label looks like a
 * number, parsed as IPv4 and written in dotted form. The order matters: the number test must see
 * the mapped name, so that different spellings of one address end as the same text.
 */
#include "host.h"

#include <unicode/uidna.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "code_points.h"
#include "percent_encoding.h"

namespace vell::url {

namespace {

using shell::fail;
using shell::Result;

// "%" is not in this list because an opaque host may carry percent escapes; the domain list below
// adds it.
bool is_forbidden_host_code_point(char32_t c) {
    switch (c) {
        case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
        case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

// Domains are tested after percent-decoding, so a "%" still present was no valid escape or was
// escaped twice, as in "%2541".
bool is_forbidden_domain_code_point(char32_t c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// The parts are views into the text and must not outlive it. There is at least one part, even for
// empty text, so callers may use back(); "a..b" gives "a", "" and "b".
std::vector<std::string_view> split_on_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// One part of an IPv4 address: decimal, octal after "0", hexadecimal after "0x". Values are
// clamped above 2^32 so that no input can overflow; such values fail later anyway.
std::optional<uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    int radix = 10;
    // "0x" with nothing after it leaves no digits and counts as 0.
    if (input.size() >= 2 && (input.starts_with("0x") || input.starts_with("0X"))) {
        input.remove_prefix(2);
        // A lone "0" stays decimal, while "08" is read as octal and fails on the 8.
        radix = 16;
    } else if (input.size() >= 2 && input.front() == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    uint64_t value = 0;
    for (char ch : input) {
        const auto c = static_cast<unsigned char>(ch);
        const bool is_digit = radix == 16 ? is_ascii_hex_digit(c) : (c >= '0' && c < '0' + radix);
        if (!is_digit) return std::nullopt;
        value = value * radix + hex_value(c);
        // With the value held at 2^33, the next step reaches at most 2^37 + 15, far inside 64
        // bits.
        if (value > (uint64_t{1} << 33)) value = uint64_t{1} << 33;
    }
    return value;
}

// Whether the last label is numeric, which makes the whole host an IPv4 address.
bool ends_in_a_number(std::string_view domain) {
    auto parts = split_on_dots(domain);
    // One trailing dot is allowed, so "1.2.3.4." is judged by its "4". Empty text has a single
    // empty part and is no number.
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const auto last = parts.back();
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return parse_ipv4_number(last).has_value();
}

bool is_ascii(std::u32string_view text) {
    for (char32_t c : text)
        if (c > 0x7F) return false;
    return true;
}

// The errors of UTS #46 that the URL Standard turns off: the hyphen rules (CheckHyphens) and
// the DNS length limits (VerifyDnsLength). Every other error fails the host.
constexpr uint32_t ignored_idna_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct IdnaError {
    uint32_t bit;
    const char* what;
};
// Messages for the errors that fail a host. The first match in table order is reported when
// several bits are set.
constexpr IdnaError idna_errors[] = {
    {UIDNA_ERROR_LEADING_COMBINING_MARK, "a label starts with a combining mark"},
    {UIDNA_ERROR_DISALLOWED, "a code point is not allowed"},
    {UIDNA_ERROR_PUNYCODE, "a label is invalid Punycode"},
    {UIDNA_ERROR_LABEL_HAS_DOT, "a label holds a dot"},
    {UIDNA_ERROR_INVALID_ACE_LABEL, "an xn-- label is invalid"},
    {UIDNA_ERROR_BIDI, "the bidi rule"},
    {UIDNA_ERROR_CONTEXTJ, "a joiner out of place"},
};

// UTS #46 as the URL Standard asks for it: non-transitional, bidi and joiner rules checked,
// STD3 rules off. One instance serves every thread; it is never closed.
const UIDNA* uts46() {
    // Initialisation of a function-local static is thread-safe and runs once. If it throws, the
    // next call tries again.
    static const UIDNA* const idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* opened = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                        &status);
        if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU's IDNA cannot start: ") + u_errorName(status));
        return opened;
    }();
    return idna;
}

// The whole name at once (the bidi rule looks across labels), passed with its length so that a
// NUL stays in it and fails later as a forbidden code point instead of ending the name.
Result<std::string> uts46_to_ascii(const std::string& name) {
    // A first guess at the size. If it is too small, ICU reports the length it needs and the
    // second attempt uses that.
    std::string out(name.size() * 2 + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uidna_nameToASCII_UTF8(uts46(), name.data(), static_cast<int32_t>(name.size()),
                                                      out.data(), static_cast<int32_t>(out.size()), &info, &status);
        // This test must come before U_FAILURE, since an overflow is itself a failure code and
        // would end the call without the retry.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(length));
            continue;
        }
        if (U_FAILURE(status)) return fail(std::string("invalid international domain name: ") + u_errorName(status));
        // Name errors arrive in info.errors while the status still reads success, so both have to
        // be checked.
        const uint32_t errors = info.errors & ~ignored_idna_errors;
        for (const auto& [bit, what] : idna_errors)
            if (errors & bit) return fail(std::string("invalid international domain name: ") + what);
        // Catches error bits that have no entry in the table.
        if (errors) return fail("invalid international domain name");
        // Cuts off the unused rest of the buffer, which would otherwise stay in the name as NULs.
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return fail("invalid international domain name");
}

// An opaque host is not decoded, lower-cased or tested for IPv4. Existing escapes stay as they
// are, and an empty host passes as empty text.
Result<std::string> parse_opaque_host(std::u32string_view input) {
    for (char32_t c : input)
        if (is_forbidden_host_code_point(c)) return fail("invalid host code point");
    return percent_encode(input, EncodeSet::c0_control);
}

}  // namespace

// An ASCII name is only lower-cased, "xn--" labels included (they are not decoded); any other
// name goes through UTS #46 whole.
Result<std::string> domain_to_ascii(std::u32string_view domain) {
    std::string result;
    if (is_ascii(domain)) {
        for (char32_t c : domain) result.push_back(static_cast<char>(ascii_lower(c)));
    } else {
        TRY(result, uts46_to_ascii(encode_utf8(domain)));
    }
    // A name can also become empty through the mapping: a lone soft hyphen (U+00AD) maps to
    // nothing.
    if (result.empty()) return fail("empty host");
    // Checked on the result, not the input, because the mapping can produce forbidden characters:
    // the fullwidth percent sign U+FF05 becomes "%".
    for (unsigned char c : result)
        if (is_forbidden_domain_code_point(c)) return fail("invalid domain code point");
    return result;
}

// Takes one to four parts, and the last one fills the bytes that remain. "127.1" has the parts 127
// and 1, so the address is 127 << 24 plus 1, which is 127.0.0.1.
Result<uint32_t> parse_ipv4(std::string_view input) {
    auto parts = split_on_dots(input);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return fail("invalid IPv4 address");
    std::vector<uint64_t> numbers;
    for (auto part : parts) {
        const auto number = parse_ipv4_number(part);
        if (!number) return fail("invalid IPv4 address");
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255) return fail("IPv4 address part out of range");
    // With n parts the last may use 5 - n bytes: below 256 for four parts, below 2^24 for two,
    // below 2^32 for one. The clamped values of parse_ipv4_number fail here or in the check above.
    if (numbers.back() >= (uint64_t{1} << (8 * (5 - numbers.size()))))
        return fail("IPv4 address out of range");
    uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return static_cast<uint32_t>(address);
}

// Pieces are stored from the left as they are read, and the index where "::" stood is remembered.
// At the end the pieces after it are moved to the right, which leaves zeros in the gap.
Result<std::array<uint16_t, 8>> parse_ipv6(std::u32string_view input) {
    std::array<uint16_t, 8> address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    // Reading past the end gives 0, which matches none of the characters tested for, so lookahead
    // needs no bounds check.
    const auto at = [&](std::size_t i) -> char32_t { return i < input.size() ? input[i] : 0; };
    const auto at_end = [&] { return pointer >= input.size(); };
    const auto invalid = [] { return fail("invalid IPv6 address"); };

    // A leading colon must be a double one. Piece 0 stays zero and the compression point becomes
    // 1.
    if (at(pointer) == ':') {
        if (at(pointer + 1) != ':') return invalid();
        pointer += 2;
        compress = ++piece_index;
    }
    while (!at_end()) {
        if (piece_index == 8) return invalid();
        if (at(pointer) == ':') {
            // A second "::" would make the lengths of both gaps ambiguous.
            if (compress) return invalid();
            ++pointer;
            compress = ++piece_index;
            continue;
        }
        uint32_t value = 0;
        std::size_t length = 0;
        // At most four digits are taken. A fifth one is then neither "." nor ":" and fails below.
        while (length < 4 && !at_end() && is_ascii_hex_digit(at(pointer))) {
            value = value * 16 + hex_value(at(pointer));
            ++pointer;
            ++length;
        }
        if (at(pointer) == '.') {
            // An IPv4 address in the last two pieces.
            if (length == 0) return invalid();
            // The digits were read as hexadecimal, so go back and read them again as decimal.
            pointer -= length;
            // The IPv4 part needs two free pieces, so at most six may be taken.
            if (piece_index > 6) return invalid();
            int numbers_seen = 0;
            while (!at_end()) {
                std::optional<uint32_t> ipv4_piece;
                if (numbers_seen > 0) {
                    if (at(pointer) == '.' && numbers_seen < 4) ++pointer;
                    else return invalid();
                }
                if (at_end() || !is_ascii_digit(at(pointer))) return invalid();
                while (!at_end() && is_ascii_digit(at(pointer))) {
                    const uint32_t number = at(pointer) - '0';
                    // A digit after a leading 0 is refused, so "01" fails while "0" is fine.
                    if (!ipv4_piece) ipv4_piece = number;
                    else if (*ipv4_piece == 0) return invalid();
                    else ipv4_piece = *ipv4_piece * 10 + number;
                    if (*ipv4_piece > 255) return invalid();
                    ++pointer;
                }
                address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            if (numbers_seen != 4) return invalid();
            break;
        }
        if (at(pointer) == ':') {
            // A single colon at the end, as in "1:", has no piece after it. For "1::" the second
            // colon is still ahead, so the loop goes on.
            ++pointer;
            if (at_end()) return invalid();
        } else if (!at_end()) {
            return invalid();
        }
        address[piece_index] = static_cast<uint16_t>(value);
        ++piece_index;
    }
    // For "::1" the compression point is 1 and piece 1 holds the 1. One swap exchanges pieces 7
    // and 1, giving seven zeros and a 1. The swaps run from the right end, so no piece is
    // overwritten.
    if (compress) {
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return invalid();
    }
    return address;
}

std::string serialize_ipv4(uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift > 0) out.push_back('.');
    }
    return out;
}

std::string serialize_ipv6(const std::array<uint16_t, 8>& address) {
    // The first longest run of two or more zero pieces is written as "::".
    std::optional<std::size_t> compress;
    // Starting at 1 means a single zero piece is not compressed, and the strict comparison below
    // keeps the first of two equally long runs.
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_length) {
            best_length = j - i;
            compress = i;
        }
        i = j == i ? i + 1 : j;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    bool ignore_zero = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore_zero && address[i] == 0) continue;
        ignore_zero = false;
        // The piece before has already written its colon, so one more completes the "::". At index
        // 0 nothing has been written, so both are needed. 1:0:0:0:0:0:0:2 gives "1:", ":" and "2".
        if (compress == i) {
            out += i == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        std::string piece;
        uint16_t value = address[i];
        do {
            piece.insert(piece.begin(), hex[value & 0xF]);
            value >>= 4;
        } while (value != 0);
        out += piece;
        if (i != 7) out.push_back(':');
    }
    return out;
}

Result<std::string> parse_host(std::u32string_view input, bool is_opaque) {
    // Tested before the opaque case, so that IPv6 addresses are parsed for special and other
    // schemes alike.
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']' || input.size() < 2) return fail("invalid IPv6 address");
        TRY(auto address, parse_ipv6(input.substr(1, input.size() - 2)));
        return "[" + serialize_ipv6(address) + "]";
    }
    if (is_opaque) return parse_opaque_host(input);
    // Escapes are undone as bytes before the UTF-8 is read, so that "%C3%A9" joins into one code
    // point, U+00E9.
    const std::u32string domain = decode_utf8(percent_decode(encode_utf8(input)));
    TRY(auto ascii_domain, domain_to_ascii(domain));
    if (ends_in_a_number(ascii_domain)) {
        TRY(auto address, parse_ipv4(ascii_domain));
        return serialize_ipv4(address);
    }
    return ascii_domain;
}

}  // namespace vell::url
