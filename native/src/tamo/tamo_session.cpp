/*
 * Signs in to the CRM and sends the requests of one command. The sign-in trades the stored email
 * and password for a token, which travels in TamoSession together with the client and goes into
 * the headers of later requests. Procedure calls and table reads differ only in how they build the
 * request; both end in a shared step that turns a refused status into a short error text and
 * parses the body of a good one.
 */
#include "tamo/tamo_session.h"

#include <algorithm>

#include "net/json_text.h"
#include "base/http/status_reason.h"

namespace vell::tamo {

namespace {

// Limits what part of a service's answer can enter an error text: "42501" passes, while anything
// with a space or punctuation, or longer than 8 bytes, does not.
bool is_short_code(const std::string& code) {
    return !code.empty() && code.size() <= 8 && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Steps shared by procedure calls and table reads once the request is built.
shell::Result<shell::Json> answer_of(TamoSession& session, const net::Request& request) {
    TRY(net::Response response, session.client.send(request));
    std::string text = response.text();
    // The status is tested before parsing for a result, so a JSON error body is not mistaken for
    // an answer.
    if (!response.ok()) return shell::fail(tamo_error_text(static_cast<uint16_t>(response.status), text));
    return net::parse_json(text);
}

shell::Result<TamoSession> sign_in_with(const TamoKeys& keys) {
    TRY(net::HttpClient client, net::HttpClient::build(net::connector_timeout));
    shell::Json credentials = {{"email", keys.email}, {"password", keys.password}};
    // Only the anon key identifies this request; tamo_auth_headers cannot be used before there is
    // a token.
    net::Request request{"POST",
                         keys.url + "/auth/v1/token?grant_type=password",
                         {{"apikey", keys.anon_key}, {"Content-Type", "application/json"}},
                         net::compact_json(credentials)};
    TRY(net::Response response, client.send(request));
    if (!response.ok()) {
        auto status = static_cast<uint16_t>(response.status);
        // The message is built from the status number alone; nothing from the answer's body enters
        // it.
        return shell::fail("tamo auth " + std::to_string(status) + " " + http::reason_phrase(status));
    }
    auto answer = net::parse_json(response.text());
    if (!answer || !answer->is_object()) return shell::fail("no access token");
    auto token = answer->find("access_token");
    if (token == answer->end() || !token->is_string()) return shell::fail("no access token");
    // The client moves into the session, so the command's later requests go through the same one.
    return TamoSession{keys, token->get<std::string>(), std::move(client)};
}

}  // namespace

// Each call builds a new list, so callers may append their own headers to it.
std::vector<net::Header> tamo_auth_headers(const TamoSession& session) {
    return {{"apikey", session.keys.anon_key}, {"Authorization", "Bearer " + session.token}};
}

shell::Result<TamoSession> tamo_sign_in() {
    auto keys = load_tamo_keys();
    if (!keys) return shell::fail("no Tamo keys on this device");
    return sign_in_with(*keys);
}

shell::Result<shell::Json> tamo_rpc(TamoSession& session, const std::string& function,
                                    const std::optional<std::string>& schema, const shell::Json& parameters) {
    net::Request request{"POST", session.keys.url + "/rest/v1/rpc/" + function, tamo_auth_headers(session),
                         net::compact_json(parameters)};
    request.headers.push_back({"Content-Type", "application/json"});
    if (schema) request.headers.push_back({"Content-Profile", *schema});
    return answer_of(session, request);
}

shell::Result<shell::Json> tamo_rpc_one(TamoSession& session, const std::string& function,
                                        const std::optional<std::string>& schema, const shell::Json& parameters) {
    TRY(shell::Json value, tamo_rpc(session, function, schema, parameters));
    // An answer that is no list passes unchanged, so procedures returning a single object work
    // too. An empty list becomes null, and of several rows only the first is kept.
    if (!value.is_array()) return value;
    if (value.empty()) return shell::Json(nullptr);
    return value.front();
}

shell::Result<shell::Json> tamo_get(TamoSession& session, const std::string& schema, const std::string& table,
                                    const std::string& query) {
    // The query is appended as it stands, so the caller must already have checked or encoded the
    // values in it.
    net::Request request{"GET", session.keys.url + "/rest/v1/" + table + "?" + query, tamo_auth_headers(session),
                         std::nullopt};
    request.headers.push_back({"Accept-Profile", schema});
    return answer_of(session, request);
}

std::string tamo_error_text(uint16_t status, const std::string& body) {
    std::string code;
    auto parsed = net::parse_json(body);
    if (parsed && parsed->is_object()) {
        auto member = parsed->find("code");
        if (member != parsed->end() && member->is_string() && is_short_code(member->get<std::string>()))
            code = member->get<std::string>();
    }
    // Status 404 with the code "PGRST116", exactly 8 characters, gives "tamo 404 PGRST116"; a body
    // that is not JSON gives "tamo 404 " with the space kept.
    return "tamo " + std::to_string(status) + " " + code;
}

}  // namespace vell::tamo
