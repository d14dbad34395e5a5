/*
 * Pins down which addresses count as private, first as text and then as socket addresses. Text
 * that is not a plain numeric address gets no verdict, while a socket address that cannot be
 * judged counts as private.
 */
#include "base/http/private_address.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

namespace vell::http {
namespace {

TEST(PrivateAddress, TellsThisMachineAndPrivateNetworksFromThePublicInternet) {
    struct Case {
        const char* address;
        bool is_private;
    };
    const Case cases[] = {
        // IPv4: "this network", loopback, RFC 1918, link-local, carrier-grade NAT, and their edges.
        {"0.0.0.0", true}, {"0.255.255.255", true}, {"1.0.0.0", false},
        {"127.0.0.1", true}, {"127.255.255.254", true}, {"128.0.0.1", false},
        {"10.0.0.1", true}, {"9.255.255.255", false}, {"11.0.0.0", false},
        {"172.16.0.1", true}, {"172.31.255.255", true}, {"172.15.255.255", false}, {"172.32.0.0", false},
        {"192.168.1.10", true}, {"192.167.255.255", false}, {"192.169.0.0", false},
        {"169.254.169.254", true}, {"169.253.0.1", false}, {"169.255.0.1", false},
        {"100.64.0.1", true}, {"100.127.255.255", true}, {"100.63.255.255", false}, {"100.128.0.0", false},
        {"8.8.8.8", false}, {"93.184.216.34", false}, {"255.255.255.255", false},
        // IPv6: unspecified, loopback, unique-local, link-local.
        {"::", true}, {"::1", true}, {"::2", true},
        {"fc00::1", true}, {"fdff:ffff::1", true}, {"fbff::1", false}, {"fe00::1", false},
        {"fe80::1", true}, {"febf::1", true}, {"fec0::1", false},
        {"2001:4860:4860::8888", false}, {"2a00:1450::1", false}, {"ff02::1", false},
        // IPv4 held in IPv6, judged by the IPv4 address, in either spelling.
        {"::ffff:127.0.0.1", true}, {"::ffff:7f00:1", true}, {"::ffff:10.1.2.3", true}, {"::ffff:192.168.0.1", true},
        {"::ffff:169.254.0.1", true}, {"::ffff:100.64.0.1", true}, {"::ffff:8.8.8.8", false},
        {"::127.0.0.1", true}, {"::8.8.8.8", false},
        // Neither spelling of an address.
    };
    // An empty optional equals neither true nor false, so an address that fails to parse fails its
    // row even where false is expected.
    for (const Case& c : cases) EXPECT_EQ(private_address_text(c.address), c.is_private) << c.address;
    // Host names are not resolved here, and shortened, bracketed or port-carrying forms are
    // refused too.
    for (const char* text : {"", "localhost", "example.com", "127.1", "256.0.0.1", "[::1]", "1.2.3.4:80"})
        EXPECT_EQ(private_address_text(text), std::nullopt) << text;
}

TEST(PrivateAddress, JudgesSocketAddressesOfEitherFamilyAndRefusesOthers) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_TRUE(private_destination(reinterpret_cast<sockaddr*>(&v4), sizeof v4));
    EXPECT_EQ(address_text(reinterpret_cast<sockaddr*>(&v4), sizeof v4), "127.0.0.1");
    // A public address makes the length check below meaningful: the same bytes answer false at
    // full length and true when only the family field is covered.
    v4.sin_addr.s_addr = htonl(0x08080808);
    EXPECT_FALSE(private_destination(reinterpret_cast<sockaddr*>(&v4), sizeof v4));
    // A length too short for the family's address is not read as one.
    EXPECT_TRUE(private_destination(reinterpret_cast<sockaddr*>(&v4), sizeof(sa_family_t)));

    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    EXPECT_TRUE(private_destination(reinterpret_cast<sockaddr*>(&v6), sizeof v6));
    EXPECT_EQ(address_text(reinterpret_cast<sockaddr*>(&v6), sizeof v6), "::1");

    // A Unix socket has no IP address to judge, so it takes the private answer.
    sockaddr other{};
    other.sa_family = AF_UNIX;
    EXPECT_TRUE(private_destination(&other, sizeof other));
}

}  // namespace
}  // namespace vell::http
