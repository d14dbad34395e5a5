/*
 * Decides whether an IP address belongs to this machine or a private network, and prints addresses
 * for messages. Socket addresses and numeric text are both reduced to raw bytes in network order,
 * first octet first, and the two byte-level tests give the answer. IPv6 forms that embed an IPv4
 * address go on to the IPv4 test, so those ranges are written down once. No state is kept between
 * calls.
 */
#include "base/http/private_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace vell::http {

bool private_ipv4(const std::array<uint8_t, 4>& a) {
    return a[0] == 0 || a[0] == 10 || a[0] == 127 || (a[0] == 169 && a[1] == 254) || (a[0] == 172 && a[1] >= 16 && a[1] <= 31) ||
           (a[0] == 192 && a[1] == 168) || (a[0] == 100 && a[1] >= 64 && a[1] <= 127);
}

bool private_ipv6(const std::array<uint8_t, 16>& a) {
    const bool ten_zero = std::all_of(a.begin(), a.begin() + 10, [](uint8_t b) { return b == 0; });
    const bool mapped = ten_zero && a[10] == 0xff && a[11] == 0xff;
    const bool compatible = ten_zero && a[10] == 0 && a[11] == 0;  // also :: and ::1
    if (mapped || compatible) return private_ipv4({a[12], a[13], a[14], a[15]});
    // The masks keep just the prefix bits: fc and fd match the /7, fe80 to febf match the /10.
    return (a[0] & 0xfe) == 0xfc || (a[0] == 0xfe && (a[1] & 0xc0) == 0x80);
}

// The address must not be null. The length is checked before the family's fields are read, so a
// truncated address falls through to the private answer.
bool private_destination(const sockaddr* address, socklen_t length) {
    if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        std::array<uint8_t, 4> bytes{};
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, bytes.size());
        return private_ipv4(bytes);
    }
    if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        std::array<uint8_t, 16> bytes{};
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, bytes.size());
        return private_ipv6(bytes);
    }
    return true;
}

std::optional<bool> private_address_text(std::string_view text) {
    // inet_pton needs a NUL-terminated string, hence the copy. It takes four plain decimal parts,
    // so "127.1" gives nullopt, as does IPv6 text in brackets.
    const std::string numeric(text);
    std::array<uint8_t, 4> v4{};
    if (inet_pton(AF_INET, numeric.c_str(), v4.data()) == 1) return private_ipv4(v4);
    std::array<uint8_t, 16> v6{};
    if (inet_pton(AF_INET6, numeric.c_str(), v6.data()) == 1) return private_ipv6(v6);
    return std::nullopt;
}

std::string address_text(const sockaddr* address, socklen_t length) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in)))
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6)))
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    // The buffer starts zeroed, so an unknown family or a short length leaves it empty and picks
    // the fallback.
    return text[0] ? text : "an address of another family";
}

}  // namespace vell::http
