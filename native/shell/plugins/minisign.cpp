/*
 * Turns minisign key and signature text into fixed-size fields and checks a message against them.
 * Both parsers take the file's text or base64 of the whole file, cut it into lines, decode the
 * base64 lines and copy the bytes out by position; a public key may also be its bare key line.
 * verify then takes the two parsed values and succeeds only if the signature over the message and
 * the one over the trusted comment both hold. Bad input comes back as an error text.
 */
#include "minisign.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace shell::minisign {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
// The closing space counts: parse_signature cuts off exactly this prefix, and what is left must
// match the signed comment byte for byte.
constexpr std::string_view trusted_prefix = "trusted comment: ";

bool sodium_ready() {
    // Runs once, on the first call, even with several threads. sodium_init answers 1 when the
    // library was already started, so only a negative value is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) {
    // Four characters give three bytes; the extra 3 leave room for a short tail. A 56-character
    // key line gets 56 / 4 * 3 + 3 = 45 bytes and fills 42 of them.
    std::vector<uint8_t> bytes(text.size() / 4 * 3 + 3);
    size_t length = 0;
    // No characters are set to be ignored and no end pointer is taken, so a space, a line break or
    // trailing text makes the decoding fail. That is why callers trim first.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    // A final line break adds no empty line: "a\r\nb\n" gives "a" and "b". Blank lines in between
    // are kept, as the parsers go by line number. The results are views into the text, which must
    // outlive them.
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The text itself when it already is a minisign file, else the file it is the base64 of.
std::optional<std::string> minisign_file(std::string_view text) {
    text = trimmed(text);
    if (text.starts_with(untrusted_prefix)) return std::string(text);
    auto bytes = decode_base64(text);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
    if (!sodium_ready()) return fail("the signature library could not start");
    std::string_view key_line = trimmed(text);
    // Declared out here because key_line may point into this string until it is decoded below.
    std::optional<std::string> file;
    // The bytes 'E' and 'd' that open a key encode to "RW", so a text starting that way is taken
    // as the bare key line. Base64 of a whole key file starts with "dW", from the "un" of its
    // comment line.
    if (!key_line.starts_with("RW")) {
        file = minisign_file(text);
        if (!file) return fail("the update public key is not valid base64");
        auto lines = lines_of(*file);
        if (lines.size() < 2 || !lines[0].starts_with(untrusted_prefix))
            return fail("the update public key is not a minisign public key");
        key_line = trimmed(lines[1]);
    }
    auto bytes = decode_base64(key_line);
    // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the Ed25519 key, which gives
    // the offsets 2 and 10 below.
    if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return fail("the update public key is not a minisign Ed25519 key");
    PublicKey key;
    std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
    std::copy_n(bytes->begin() + 10, 32, key.key.begin());
    return key;
}

Result<Signature> parse_signature(std::string_view text) {
    if (!sodium_ready()) return fail("the signature library could not start");
    auto file = minisign_file(text);
    if (!file) return fail("the signature is not valid base64");
    auto lines = lines_of(*file);
    if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
        return fail("the signature is not a minisign signature");
    auto signature_bytes = decode_base64(trimmed(lines[1]));
    auto global_bytes = decode_base64(trimmed(lines[3]));
    // The first signature is 2 + 8 + 64 = 74 bytes: algorithm, key id, signature. The global one
    // is the bare 64 bytes.
    if (!signature_bytes || signature_bytes->size() != 74 || !global_bytes || global_bytes->size() != 64)
        return fail("the signature is not a minisign signature");
    Signature signature;
    auto algorithm = std::string_view(reinterpret_cast<const char*>(signature_bytes->data()), 2);
    // "ED" marks a signature over the message's hash, "Ed" one over the message itself; the key's
    // own mark is "Ed" for both.
    if (algorithm == "ED") signature.prehashed = true;
    else if (algorithm != "Ed") return fail("the signature uses an unknown algorithm");
    std::copy_n(signature_bytes->begin() + 2, 8, signature.key_id.begin());
    std::copy_n(signature_bytes->begin() + 10, 64, signature.signature.begin());
    // Not trimmed, unlike the base64 lines: a dropped space would make the global signature fail.
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    std::copy_n(global_bytes->begin(), 64, signature.global_signature.begin());
    return signature;
}

Unit verify(const PublicKey& key, const Signature& signature, std::span<const uint8_t> message) {
    if (!sodium_ready()) return fail("the signature library could not start");
    // The id proves nothing by itself; comparing it first gives a clearer error than a failed
    // signature.
    if (key.key_id != signature.key_id) return fail("the package was signed with another key");

    // Lives outside the branch because signed_bytes may point into it. Its 64 bytes hold the
    // unkeyed BLAKE2b-512 hash.
    std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
    std::span<const uint8_t> signed_bytes = message;
    if (signature.prehashed) {
        crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
        signed_bytes = digest;
    }
    if (crypto_sign_verify_detached(signature.signature.data(), signed_bytes.data(), signed_bytes.size(),
                                    key.key.data()) != 0)
        return fail("the package's signature is not valid");

    // The global signature covers the signature and the trusted comment, so neither can be swapped.
    std::vector<uint8_t> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(),
                                    key.key.data()) != 0)
        return fail("the signature's trusted comment is not valid");
    return {};
}

}  // namespace shell::minisign
