// The page's fetch through the HTTP plug-in, against a small HTTP server on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "plugin_test_support.h"
#include "shell/plugins/plugins.h"

namespace {

using namespace plugin_test;

// Answers every connection with `reply`, after recording the request head and body; `hold`
// keeps the connection open without answering (for cancellation).
class LoopbackServer {
public:
    // The port is left at zero, so the system picks a free one and tests can run side by side. It
    // is listening before the constructor returns, so a client may connect at once and wait in the
    // queue until the thread accepts it.
    explicit LoopbackServer(std::string reply, bool hold = false) : reply_(std::move(reply)), hold_(hold) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        // Reads back the port the system chose. This has to come after `bind` and before `url` is
        // used.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the socket and port are set, because `serve` uses the listener
        // immediately.
        thread_ = std::thread([this] { serve(); });
    }
    // The flag goes first so that a held connection's loop ends. The shutdown then wakes a thread
    // waiting in `accept`. The join comes last, before the members the thread uses are destroyed;
    // a thread still joinable at that point would end the program.
    ~LoopbackServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Gives a copy of the last request recorded, or an empty string if no connection was ever
    // accepted. Tests use the empty string as proof that nothing was sent.
    std::string request() {
        std::lock_guard lock(mutex_);
        return request_;
    }

private:
    // Takes one connection at a time, on the server's own thread. Each new request overwrites the
    // one recorded before.
    void serve() {
        while (!stopping_) {
            int client = ::accept(listener_, nullptr, nullptr);
            // The destructor's shutdown arrives here as a failed `accept` and ends the thread.
            if (client < 0) return;
            std::string received;
            char buffer[4096];
            // A head may come in several pieces, so reading goes on until the blank line. The same
            // read may already bring part of the body along.
            while (received.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                received.append(buffer, n);
            }
            auto length_at = received.find("Content-Length: ");
            // Requests without a length, such as GET or CONNECT, are complete after the head.
            if (length_at != std::string::npos) {
                // The header's name, colon and space are 16 characters. `stoul` stops by itself at
                // the line end after the digits.
                std::size_t length = std::stoul(received.substr(length_at + 16));
                // The whole request is the head, the 4 characters of the blank line and the body.
                // For the body `{"q":1}` the length is 7, so reading stops at 11 characters past
                // the start of the blank line.
                while (received.size() < received.find("\r\n\r\n") + 4 + length) {
                    ssize_t n = ::read(client, buffer, sizeof buffer);
                    if (n <= 0) break;
                    received.append(buffer, n);
                }
            }
            {
                // Stored before the reply is written, so a client that has its answer will find
                // the request recorded. The lock is needed because the test reads it from another
                // thread.
                std::lock_guard lock(mutex_);
                request_ = received;
            }
            // Looks at the flag every 10 milliseconds, so the destructor waits only briefly for a
            // held connection.
            if (hold_) {
                while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            } else {
                ::write(client, reply_.data(), reply_.size());
            }
            ::close(client);
        }
    }

    std::string reply_;
    bool hold_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the test's thread sets it while the server's thread reads it.
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::string request_;
    std::thread thread_;
};

class HttpPluginTest : public testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so request ids and bodies don't carry over
    // from one test to the next.
    shell::testing::HeadlessApp app{shell::Builder().plugin(shell::make_http_plugin()), granted_context()};

    std::pair<bool, shell::Json> call(const std::string& command, shell::Json arguments) {
        return app.call("vell-1", "plugin:http|" + command, std::move(arguments));
    }
    // Wraps the settings in `clientConfig`, the argument name the command reads. A successful
    // answer is the id for the later calls, and a failed one holds the reason.
    std::pair<bool, shell::Json> fetch(shell::Json config) { return call("fetch", {{"clientConfig", std::move(config)}}); }
};

// Turns the base64 text of a body answer back into its bytes.
std::string decoded(const shell::Json& base64_text) {
    std::string text = base64_text.get<std::string>();
    // Base64 text is longer than what it encodes, so its own size is room enough; the real length
    // is set after decoding.
    std::string bytes(text.size(), '\0');
    size_t length = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                      &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
    bytes.resize(length);
    return bytes;
}

TEST_F(HttpPluginTest, SendsMethodHeadersAndBodyAndAnswersStatusHeadersAndBody) {
    // The reply announces 13 bytes, the exact size of `{"models":[]}`.
    LoopbackServer server(
        "HTTP/1.1 201 Created Here\r\nContent-Type: application/json\r\nX-Model-Count: 2\r\nContent-Length: 13\r\n"
        "Connection: close\r\n\r\n{\"models\":[]}");
    auto [started, id] = fetch({{"url", server.url("/v1/models?all=1")},
                                {"method", "post"},
                                {"headers", shell::Json::array({shell::Json::array({"Authorization", "Bearer local"}),
                                                                shell::Json::array({"X-Trace", "a b"})})},
                                {"data", "{\"q\":1}"}});
    ASSERT_TRUE(started) << id;
    // `fetch` only prepares the request and `fetch_send` puts it on the wire. The answer to the
    // send carries another `rid`, the one to read the body with.
    auto [sent, head] = call("fetch_send", {{"rid", id}});
    ASSERT_TRUE(sent) << head;
    EXPECT_EQ(head["status"], 201);
    EXPECT_EQ(head["statusText"], "Created Here");
    EXPECT_EQ(head["url"], server.url("/v1/models?all=1"));
    // In the order received, as [name, value] pairs.
    EXPECT_EQ(head["headers"].dump(),
              R"([["Content-Type","application/json"],["X-Model-Count","2"],["Content-Length","13"],["Connection","close"]])");
    auto [read, body] = call("fetch_read_body", {{"rid", head["rid"]}});
    ASSERT_TRUE(read) << body;
    EXPECT_EQ(decoded(body), "{\"models\":[]}");

    // From here on the check is on what the server received, not on what the plug-in reported.
    std::string request = server.request();
    EXPECT_TRUE(request.starts_with("POST /v1/models?all=1 HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("Authorization: Bearer local\r\n"), std::string::npos);
    EXPECT_NE(request.find("X-Trace: a b\r\n"), std::string::npos);
    // The body must follow the blank line directly and end the request.
    EXPECT_TRUE(request.ends_with("\r\n\r\n{\"q\":1}")) << request;
    // A body is read once.
    EXPECT_FALSE(call("fetch_read_body", {{"rid", head["rid"]}}).first);
}

TEST_F(HttpPluginTest, RefusesAddressesOutsideItsScopeBeforeSendingAnything) {
    // In the last address the part before `@` is user information, so the host is `example.com`
    // and not the loopback address it begins with.
    for (const char* url : {"http://example.com/", "file:///etc/passwd", "http://127.0.0.1:80@example.com/"})
        EXPECT_EQ(fetch({{"url", url}}), std::pair(false, shell::Json(std::string("url not allowed on the configured scope: ") + url)));
    // And from a page of another origin, not at all.
    auto [ok, refusal] = app.call("page-example.com", "plugin:http|fetch",
                                  shell::Json{{"clientConfig", {{"url", "https://example.com/"}}}}, "https://example.com");
    EXPECT_EQ(refusal, "Command plugin:http|fetch not allowed by ACL");
}

// A request for public addresses only is refused at the connection to this machine, before a
// byte is sent; the same request without it is answered.
TEST_F(HttpPluginTest, APublicOnlyRequestConnectsToNoPrivateAddress) {
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    struct Case {
        shell::Json public_only;
        bool answered;
    };
    // The refused case has to run first, since the server keeps its last request and would no
    // longer be empty after an answered one. `null` counts the same as `false`.
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{nullptr, true}}) {
        auto [started, id] = fetch({{"url", server.url("/inside")}, {"publicOnly", c.public_only}});
        ASSERT_TRUE(started) << id;
        // Preparing succeeds in all three cases; the address is checked when the send connects.
        auto [sent, answer] = call("fetch_send", {{"rid", id}});
        EXPECT_EQ(sent, c.answered) << c.public_only << answer;
        if (!c.answered) {
            EXPECT_EQ(answer, "the address 127.0.0.1 is on this machine or a private network: not fetched");
            EXPECT_EQ(server.request(), "");
        } else {
            EXPECT_EQ(answer["status"], 200);
            EXPECT_TRUE(server.request().starts_with("GET /inside HTTP/1.1\r\n"));
        }
    }
    // A value of the wrong type is refused at `fetch` already, so no id is given out.
    auto [started, refusal] = fetch({{"url", server.url("/inside")}, {"publicOnly", "yes"}});
    EXPECT_FALSE(started);
    EXPECT_NE(refusal.dump().find("publicOnly must be true or false"), std::string::npos) << refusal;
}

// The environment's proxy is the machine's own setting: a public-only request goes to it even on
// loopback, and leaves the name to it; any other loopback port stays refused.
TEST_F(HttpPluginTest, APublicOnlyRequestStillGoesThroughTheEnvironmentsProxy) {
    LoopbackServer proxy("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    LoopbackServer other("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    const std::string address = proxy.url("");
    // Settings inherited from the machine could send the request elsewhere or bypass the proxy, so
    // they are cleared before the test's own is set.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) ::unsetenv(name);
    ::setenv("https_proxy", address.c_str(), 1);
    auto [started, id] = fetch({{"url", "https://news.example.test/a"}, {"publicOnly", true}});
    ASSERT_TRUE(started) << id;
    auto [sent, answer] = call("fetch_send", {{"rid", id}});
    // The proxy answers 403, so the send fails. What matters is that the proxy was asked at all,
    // as its recorded request shows.
    EXPECT_FALSE(sent);
    // `CONNECT` carries the host name, not an address, with 443 as the port of https. The `.test`
    // name never has to be resolved on this machine.
    EXPECT_TRUE(proxy.request().starts_with("CONNECT news.example.test:443 HTTP/1.1\r\n")) << proxy.request() << answer;

    // A host the proxy is not used for is connected to directly, and checked.
    ::setenv("no_proxy", "127.0.0.1", 1);
    auto [direct, direct_id] = fetch({{"url", other.url("/b")}, {"publicOnly", true}});
    ASSERT_TRUE(direct) << direct_id;
    EXPECT_EQ(call("fetch_send", {{"rid", direct_id}}).second, "the address 127.0.0.1 is on this machine or a private network: not fetched");
    EXPECT_EQ(other.request(), "");
    ::unsetenv("https_proxy");
    ::unsetenv("no_proxy");
}

// An allowed address must not lead the request on to a plain-http one.
TEST_F(HttpPluginTest, FollowsNoRedirectToPlainHttp) {
    // Declared before the redirecting server because its port goes into that server's `Location`
    // header.
    LoopbackServer target("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret");
    LoopbackServer redirecting("HTTP/1.1 302 Found\r\nLocation: " + target.url("/internal") +
                               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    auto [started, id] = fetch({{"url", redirecting.url("/start")}});
    ASSERT_TRUE(started) << id;
    auto [sent, answer] = call("fetch_send", {{"rid", id}});
    // The first address is allowed and gets its 302; the send fails on where that leads.
    EXPECT_FALSE(sent);
    EXPECT_EQ(answer, "a redirect to " + target.url("/internal") + " is not followed: only https addresses are");
    // The refusal came before the target received any request.
    EXPECT_EQ(target.request(), "");
}

TEST_F(HttpPluginTest, RefusesHeadersThatWouldSplitTheRequest) {
    // The line break inside the value would begin a header of its own, `X-Injected`. The error
    // names the header but doesn't repeat its value.
    auto [ok, refusal] = fetch({{"url", "https://example.com/"}, {"headers", {{"X-A", "1\r\nX-Injected: 2"}}}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(refusal, "invalid args `clientConfig` for command `fetch`: invalid header X-A");
    // A method with spaces would rewrite the request line, so it is refused at `fetch` as well.
    EXPECT_FALSE(fetch({{"url", "https://example.com/"}, {"method", "GET /x HTTP/1.1"}}).first);
}

TEST_F(HttpPluginTest, ACancelledRequestAnswersAsCancelled) {
    // Held open without a reply, so a send that overlooked the cancel would not get an answer to
    // end on.
    LoopbackServer server("", true);
    auto [started, id] = fetch({{"url", server.url("/slow")}});
    ASSERT_TRUE(started);
    // The headless backend answers one call at a time, so the cancel comes before the send,
    // which then ends at its first look at the flag.
    ASSERT_EQ(call("fetch_cancel", {{"rid", id}}), std::pair(true, shell::Json(nullptr)));
    EXPECT_EQ(call("fetch_send", {{"rid", id}}), std::pair(false, shell::Json("Request cancelled")));
}

TEST_F(HttpPluginTest, UnknownIdsAreAnsweredAsSuch) {
    // No request was made in this test, so 999 can't belong to one. Requests and bodies have
    // separate error texts.
    EXPECT_EQ(call("fetch_send", {{"rid", 999}}), std::pair(false, shell::Json("the request with id 999 does not exist")));
    EXPECT_EQ(call("fetch_read_body", {{"rid", 999}}), std::pair(false, shell::Json("the body with id 999 does not exist")));
    // A missing id is an error too and isn't taken for some default.
    EXPECT_FALSE(call("fetch_send", shell::Json::object()).first);
}

}  // namespace
