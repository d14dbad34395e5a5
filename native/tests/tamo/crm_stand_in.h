#pragma once
// A stand-in for the CRM service on loopback, speaking the paths of its Supabase-style API:
// password sign-in under /auth/v1, procedures and tables under /rest/v1 (schemas chosen by
// Content-Profile and Accept-Profile), signed storage links under /storage/v1. It checks the
// public key and the bearer token like the service does, answers what a test sets per route,
// and records every request.
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../net/loopback_server.h"
#include "../net/temporary_folder.h"
#include "shell/json.h"

namespace vell::testing {

class CrmStandIn {
public:
    static constexpr const char* anon_key = "anon-key-1";
    static constexpr const char* email = "ann@example.com";
    static constexpr const char* password = "pass word";
    static constexpr const char* token = "token-1";

    CrmStandIn() : server_([this](const SeenRequest& request) { return route(request); }) {}

    std::string url() const { return server_.url(); }
    std::vector<SeenRequest> requests() const { return server_.requests(); }
    std::vector<std::string> sequence() const { return server_.sequence(); }

    // The answer for "METHOD /path" (without the query); several answer successive calls, the
    // last one repeating.
    void answer(const std::string& route, Reply reply) { answers_[route] = {std::move(reply)}; }
    void answer(const std::string& route, std::vector<Reply> replies) {
        answers_[route] = std::deque<Reply>(replies.begin(), replies.end());
    }
    void answer_json(const std::string& route, const shell::Json& value) { answer(route, Reply{200, value.dump()}); }

private:
    static std::string path_of(const std::string& target) { return target.substr(0, target.find('?')); }

    Reply route(const SeenRequest& request) {
        std::string key = request.method + " " + path_of(request.target);
        bool signing_in = key == "POST /auth/v1/token";
        if (signing_in && !answers_.contains(key)) return sign_in(request);
        bool authorized =
            request.header("apikey") == anon_key && request.header("Authorization") == std::string("Bearer ") + token;
        if (!signing_in && !authorized) return Reply{401, R"({"code":"PGRST301","message":"JWT invalid"})"};
        auto found = answers_.find(key);
        if (found != answers_.end()) {
            Reply reply = found->second.front();
            if (found->second.size() > 1) found->second.pop_front();
            return reply;
        }
        if (key.starts_with("POST /storage/v1/object/sign/")) {
            std::string object = path_of(request.target).substr(std::string("/storage/v1").size());
            return Reply{200, shell::Json{{"signedURL", object + "?token=signed"}}.dump()};
        }
        if (key.starts_with("POST /rest/v1/rpc/")) return Reply{404, R"({"code":"PGRST202","message":"no such function"})"};
        return Reply{404, R"({"code":"PGRST205","message":"no such table"})"};
    }

    Reply sign_in(const SeenRequest& request) {
        shell::Json expected = {{"email", email}, {"password", password}};
        if (request.header("apikey") != anon_key || request.body != expected.dump())
            return Reply{400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})"};
        return Reply{200, shell::Json{{"access_token", token}, {"token_type", "bearer"}, {"expires_in", 3600}}.dump()};
    }

    std::map<std::string, std::deque<Reply>> answers_;
    LoopbackServer server_;  // last: stops before the answers go
};

// A device whose runner.json holds the given provider keys, in a home folder of its own.
class DeviceWithKeys {
public:
    explicit DeviceWithKeys(const shell::Json& providers) { write(providers); }

    void write(const shell::Json& providers) {
        std::filesystem::create_directories(home_.path() / ".config/vell");
        std::ofstream(home_.path() / ".config/vell/runner.json") << shell::Json{{"providers", providers}}.dump(2);
    }

    static shell::Json crm_keys(const std::string& url) {
        return {{"tamo_url", url},
                {"tamo_anon_key", CrmStandIn::anon_key},
                {"tamo_email", CrmStandIn::email},
                {"tamo_password", CrmStandIn::password}};
    }

private:
    TemporaryFolder home_;
    ScopedVariable variable_{"HOME", home_.path().c_str()};
};

}  // namespace vell::testing
