// The page-host list in runner.json: cleaning every element, all or nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pages/page_hosts.h"

namespace {

class PageHosts : public ::testing::Test {
protected:
    std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vell-page-hosts-" + std::to_string(::getpid()));
    std::filesystem::path file = home / ".config" / "vell" / "runner.json";

    void SetUp() override {
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    void write(const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string text() {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    using Hosts = std::vector<std::string>;
};

TEST_F(PageHosts, EachElementIsCleanedToItsHost) {
    const auto stored = vell::page_hosts_set(
        {"  Portal.Example.org  ", "https://www.portal.example.org/some/path", ".portal.example.org.", ""});
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(*stored, Hosts{"portal.example.org"});
    EXPECT_EQ(vell::page_hosts(), Hosts{"portal.example.org"});
    EXPECT_EQ(text(), "{\n  \"page_hosts\": [\n    \"portal.example.org\"\n  ]\n}");
}

struct CleanCase {
    const char* element;
    const char* host;
};

TEST_F(PageHosts, SchemePortPathAndCredentialsAreDropped) {
    const CleanCase cases[] = {
        {"http://intranet.example:8080/wiki", "intranet.example"},
        {"https://user:secret@docs.example.org:8443/a?b#c", "docs.example.org"},
        {"WWW.Example.ORG...", "example.org"},
        {"www.www.example.org", "www.example.org"},
        {"10.0.0.5", "10.0.0.5"},
        {"b\xC3\xBC" "cher.example", "xn--bcher-kva.example"},
        {"https://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/", "xn--r8jz45g.xn--zckzah"},
        {"\t..sub.example.com\n", "sub.example.com"},
    };
    for (const auto& [element, host] : cases) {
        const auto stored = vell::page_hosts_set({element});
        ASSERT_TRUE(stored) << element << ": " << stored.error();
        EXPECT_EQ(*stored, Hosts{host}) << element;
    }
}

TEST_F(PageHosts, DuplicatesKeepTheirFirstPlace) {
    EXPECT_EQ(vell::page_hosts_set({"b.example", "a.example", "https://www.B.example/", "a.example."}),
              (Hosts{"b.example", "a.example"}));
}

struct FailCase {
    const char* element;
    const char* error;
};

TEST_F(PageHosts, AnElementThatIsNoSiteFailsTheCallAndStoresNothing) {
    write("{\"page_hosts\": [\"kept.example\"], \"providers\": {\"openai\": \"sk\"}}");
    const std::string before = text();
    const FailCase cases[] = {
        {"localhost", "localhost is not a site"},
        {"ftp://files.example/x", "ftp://files.example/x is not a site"},
        {"..www.", "www. is not a site"},
        {"www.com", "www.com is not a site"},
        {"wss://chat.example", "wss://chat.example is not a site"},
        {"[::1]", "[::1] is not a site"},
        {"bad host.example", "bad host.example is not a site"},
        {".", " is not a site"},
    };
    for (const auto& [element, error] : cases) {
        const auto stored = vell::page_hosts_set({"fine.example", element, "other.example"});
        ASSERT_FALSE(stored) << element;
        EXPECT_EQ(stored.error(), error) << element;
    }
    EXPECT_EQ(text(), before);
}

TEST_F(PageHosts, AFailingListDoesNotCreateTheFile) {
    EXPECT_FALSE(vell::page_hosts_set({"localhost"}));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PageHosts, AnEmptyListStoresAnEmptyArrayAndKeepsOtherMembers) {
    write("{\"Zeta\": 1, \"page_hosts\": [\"old.example\"], \"refresh_token\": \"t\"}");
    EXPECT_EQ(vell::page_hosts_set({}), Hosts{});
    EXPECT_EQ(text(), "{\n  \"Zeta\": 1,\n  \"page_hosts\": [],\n  \"refresh_token\": \"t\"\n}");
}

TEST_F(PageHosts, ReadingKeepsOnlyTextElements) {
    EXPECT_EQ(vell::page_hosts(), Hosts{});  // no file
    write("{\"page_hosts\": [\"a.example\", 42, null, \"b.example\"]}");
    EXPECT_EQ(vell::page_hosts(), (Hosts{"a.example", "b.example"}));
    write("{\"page_hosts\": \"a.example\"}");
    EXPECT_EQ(vell::page_hosts(), Hosts{});
    write("not json");
    EXPECT_EQ(vell::page_hosts(), Hosts{});
}

}  // namespace
