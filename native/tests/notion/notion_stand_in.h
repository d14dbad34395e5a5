#pragma once
// A stand-in for the Notion API on loopback: it checks the bearer key and the API version like
// the service does, answers what a test sets per request, and records every request.
#include <fstream>
#include <map>
#include <string>

#include "../net/loopback_server.h"
#include "../net/temporary_folder.h"
#include "shell/json.h"

namespace vell::testing {

class NotionStandIn {
public:
    static constexpr const char* key = "secret_notion_key";

    NotionStandIn() : server_([this](const SeenRequest& request) { return route(request); }) {}

    // The API's base address (version 1) on this server.
    std::string base() const { return server_.url() + "/v1"; }
    std::vector<SeenRequest> requests() const { return server_.requests(); }
    std::vector<std::string> sequence() const { return server_.sequence(); }

    // The answer for "METHOD target", the target as sent after /v1.
    void answer(const std::string& request, Reply reply) { answers_[request] = std::move(reply); }
    void answer_json(const std::string& request, const shell::Json& value) { answer(request, Reply{200, value.dump()}); }

private:
    Reply route(const SeenRequest& request) {
        if (request.header("Authorization") != std::string("Bearer ") + key ||
            request.header("Notion-Version") != "2022-06-28")
            return Reply{401, R"({"object":"error","status":401,"code":"unauthorized"})"};
        std::string target = request.target.substr(3);  // after "/v1"
        auto found = answers_.find(request.method + " " + target);
        if (found != answers_.end()) return found->second;
        return Reply{404, R"({"object":"error","status":404,"code":"object_not_found"})"};
    }

    std::map<std::string, Reply> answers_;
    LoopbackServer server_;
};

// A device holding the given provider keys, with the Notion address pointing at the stand-in.
class NotionDevice {
public:
    NotionDevice(const NotionStandIn& notion, const shell::Json& providers)
        : address_("VELL_NOTION_API_URL", notion.base().c_str()) {
        write(providers);
    }
    void write(const shell::Json& providers) {
        std::filesystem::create_directories(home_.path() / ".config/vell");
        std::ofstream(home_.path() / ".config/vell/runner.json") << shell::Json{{"providers", providers}}.dump(2);
    }

private:
    TemporaryFolder home_;
    ScopedVariable home_variable_{"HOME", home_.path().c_str()};
    ScopedVariable address_;
};

}  // namespace vell::testing
