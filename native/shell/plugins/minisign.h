#pragma once
// Verifies minisign signatures: the legacy form (Ed25519 over the file) and the pre-hashed form
// (Ed25519 over the file's BLAKE2b-512), and the global signature that binds the trusted comment.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "../result.h"

namespace shell::minisign {

struct PublicKey {
    std::array<uint8_t, 8> key_id{};
    std::array<uint8_t, 32> key{};
};

struct Signature {
    bool prehashed = false;
    std::array<uint8_t, 8> key_id{};
    std::array<uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<uint8_t, 64> global_signature{};
};

// A public key as the configuration carries it: base64 of the two-line key file; the bare
// base64 key line is accepted too.
Result<PublicKey> parse_public_key(std::string_view text);
// A signature file's text, or base64 of it (as update manifests carry it).
Result<Signature> parse_signature(std::string_view text);
Unit verify(const PublicKey& key, const Signature& signature, std::span<const uint8_t> message);

}  // namespace shell::minisign
