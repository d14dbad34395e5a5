#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the connector tests: it records every request it is
// sent, in order, with its headers as written on the wire, and answers from a routing function.
// One connection at a time, closed after each answer: the clients under test send one request
// after the other.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vell::testing {

struct SeenRequest {
    std::string method;
    std::string target;  // path and query, as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::optional<std::string> header(std::string_view name) const {
        for (const auto& [key, value] : headers)
            if (same_name(key, name)) return value;
        return std::nullopt;
    }
    // The names of the headers, as sent, leaving out those the HTTP client adds by itself.
    std::vector<std::string> own_header_names() const {
        std::vector<std::string> names;
        for (const auto& [key, value] : headers)
            if (!same_name(key, "host") && !same_name(key, "accept") && !same_name(key, "content-length"))
                names.push_back(key);
        return names;
    }
    static bool same_name(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
};

struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    bool never_answer = false;  // hold the connection open without a word until the server stops
};

class LoopbackServer {
public:
    using Route = std::function<Reply(const SeenRequest&)>;

    explicit LoopbackServer(Route route) : route_(std::move(route)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0)
            throw std::runtime_error("loopback server: cannot listen");
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::vector<SeenRequest> requests() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // "METHOD target" of every request so far, in order.
    std::vector<std::string> sequence() const {
        std::vector<std::string> lines;
        for (const SeenRequest& request : requests()) lines.push_back(request.method + " " + request.target);
        return lines;
    }

    static std::string reason(int status) {
        switch (status) {
            case 200: return "OK";
            case 201: return "Created";
            case 400: return "Bad Request";
            case 401: return "Unauthorized";
            case 403: return "Forbidden";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default: return "Whatever";
        }
    }

private:
    bool wait_readable(int fd) {
        while (!stop_) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0) return true;
        }
        return false;
    }

    void serve() {
        while (wait_readable(listener_)) {
            int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            handle(connection);
            ::close(connection);
        }
    }

    void handle(int connection) {
        std::string data;
        size_t head_end;
        while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
            if (!read_more(connection, data)) return;
        }
        SeenRequest request;
        std::string head = data.substr(0, head_end);
        size_t line_end = head.find("\r\n");
        std::string start = head.substr(0, line_end);
        size_t space = start.find(' ');
        request.method = start.substr(0, space);
        request.target = start.substr(space + 1, start.rfind(' ') - space - 1);
        size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
        size_t content_length = 0;
        while (at < head.size()) {
            size_t end = head.find("\r\n", at);
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(at, end - at);
            size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            if (SeenRequest::same_name(name, "content-length")) content_length = std::stoul(value);
            request.headers.emplace_back(name, value);
            at = end + 2;
        }
        data.erase(0, head_end + 4);
        while (data.size() < content_length)
            if (!read_more(connection, data)) return;
        request.body = data.substr(0, content_length);
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(request);
        }
        Reply reply = route_(request);
        if (reply.never_answer) {
            wait_readable(-1);  // until the server stops
            return;
        }
        std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
        if (!reply.content_type.empty()) answer += "Content-Type: " + reply.content_type + "\r\n";
        answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        answer += reply.body;
        size_t sent = 0;
        while (sent < answer.size()) {
            ssize_t n = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    bool read_more(int connection, std::string& data) {
        if (!wait_readable(connection)) return false;
        char buffer[8192];
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
        return true;
    }

    Route route_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<SeenRequest> seen_;
    std::thread thread_;
};

}  // namespace vell::testing
