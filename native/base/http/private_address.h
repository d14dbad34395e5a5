#pragma once
// Addresses of this machine and of private networks, which a request that must reach only the
// public internet may not connect to: "this network" (0.0.0.0/8), loopback, RFC 1918 networks,
// link-local, carrier-grade NAT (100.64.0.0/10), the unspecified and loopback IPv6 addresses,
// unique-local (fc00::/7) and link-local (fe80::/10) IPv6, and IPv6 forms that carry an IPv4
// address (::ffff:a.b.c.d, ::a.b.c.d) judged by that address.
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vell::http {

bool private_ipv4(const std::array<uint8_t, 4>& address);
bool private_ipv6(const std::array<uint8_t, 16>& address);

// A socket address about to be connected to; any family other than IPv4 and IPv6 counts as private.
bool private_destination(const sockaddr* address, socklen_t length);

// The rule for an address written as numbers ("10.0.0.1", "::ffff:127.0.0.1"); nullopt when the
// text is no address.
std::optional<bool> private_address_text(std::string_view text);

// The numeric text of a socket address ("127.0.0.1", "::1"), for messages.
std::string address_text(const sockaddr* address, socklen_t length);

}  // namespace vell::http
