#pragma once
// Host parsing and serialisation: domains (UTS #46 to ASCII), IPv4 in every numeric form,
// IPv6, and the opaque hosts of non-special schemes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace vell::url {

// Answers the host already serialised: a lower-case ASCII domain, dotted IPv4, "[...]" IPv6,
// or a percent-encoded opaque host.
shell::Result<std::string> parse_host(std::u32string_view input, bool is_opaque);

shell::Result<std::string> domain_to_ascii(std::u32string_view domain);
shell::Result<uint32_t> parse_ipv4(std::string_view input);
shell::Result<std::array<uint16_t, 8>> parse_ipv6(std::u32string_view input);
std::string serialize_ipv4(uint32_t address);
std::string serialize_ipv6(const std::array<uint16_t, 8>& address);  // without brackets

}  // namespace vell::url
