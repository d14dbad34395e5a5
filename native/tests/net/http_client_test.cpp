#include "net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "loopback_server.h"

namespace vell::net {
namespace {

using testing::LoopbackServer;
using testing::Reply;
using testing::SeenRequest;

TEST(HttpClient, SendsHeadersInOrderAndTheBodyAsGiven) {
    LoopbackServer server([](const SeenRequest&) { return Reply{201, R"({"ok":true})"}; });
    auto client = HttpClient::build(connector_timeout);
    ASSERT_TRUE(client);
    auto response = client->send({"POST", server.url() + "/rpc/x?a=1",
                                  {{"apikey", "anon"}, {"Authorization", "Bearer t"}, {"Content-Type", "application/json"}},
                                  R"({"a":1})"});
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(response->text(), R"({"ok":true})");

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/rpc/x?a=1");
    EXPECT_EQ(seen[0].own_header_names(), (std::vector<std::string>{"apikey", "Authorization", "Content-Type"}));
    EXPECT_EQ(seen[0].body, R"({"a":1})");
    EXPECT_FALSE(seen[0].header("User-Agent"));  // the client adds no name of its own
    EXPECT_FALSE(seen[0].header("Expect"));
}

TEST(HttpClient, GetSendsNoBodyAndNoContentType) {
    LoopbackServer server([](const SeenRequest&) { return Reply{404, "", ""}; });
    auto client = HttpClient::build(connector_timeout);
    auto response = client->send({"GET", server.url() + "/t?select=*", {{"apikey", "k"}}, std::nullopt});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_FALSE(seen[0].header("Content-Type"));
    EXPECT_FALSE(seen[0].header("Content-Length"));
    EXPECT_EQ(seen[0].body, "");
}

TEST(HttpClient, OneClientSendsSeveralRequestsOneAfterTheOther) {
    int count = 0;
    LoopbackServer server([&](const SeenRequest&) { return Reply{200, std::to_string(++count)}; });
    auto client = HttpClient::build(connector_timeout);
    EXPECT_EQ(client->send({"GET", server.url() + "/a", {}, std::nullopt})->text(), "1");
    EXPECT_EQ(client->send({"POST", server.url() + "/b", {}, "x"})->text(), "2");
    EXPECT_EQ(client->send({"GET", server.url() + "/c", {}, std::nullopt})->text(), "3");
    EXPECT_EQ(server.sequence(), (std::vector<std::string>{"GET /a", "POST /b", "GET /c"}));
}

TEST(HttpClient, FailuresAnswerTheClientsOwnText) {
    auto client = HttpClient::build(connector_timeout);
    auto refused = client->send({"GET", "http://127.0.0.1:1/", {}, std::nullopt});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("127.0.0.1"), std::string::npos) << refused.error();

    auto no_address = client->send({"POST", "/auth/v1/token?grant_type=password", {}, "{}"});
    ASSERT_FALSE(no_address);
    EXPECT_FALSE(no_address.error().empty());
}

TEST(HttpClient, GivesUpOnAServerThatNeverAnswersAfterEightSeconds) {
    LoopbackServer server([](const SeenRequest&) { return Reply{.never_answer = true}; });
    auto client = HttpClient::build(connector_timeout);
    auto started = std::chrono::steady_clock::now();
    auto response = client->send({"GET", server.url() + "/slow", {}, std::nullopt});
    auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(response);
    EXPECT_NE(response.error().find("timed out"), std::string::npos) << response.error();
    EXPECT_GE(waited, std::chrono::milliseconds(7900));
}

}  // namespace
}  // namespace vell::net

namespace vell::net {
namespace {

TEST(HttpClientSchemes, OnlyHttpAndHttpsAreSpoken) {
    auto client = HttpClient::build(connector_timeout);
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/"}) {
        auto response = client->send({"GET", url, {}, std::nullopt});
        ASSERT_FALSE(response) << url;
        EXPECT_NE(response.error().find("not supported"), std::string::npos) << response.error();
    }
}

}  // namespace
}  // namespace vell::net
