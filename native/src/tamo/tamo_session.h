#pragma once
// The CRM sign-in of one command call and the three kinds of request made with it. A session is
// built by `tamo_sign_in` at the start of a command and dropped when the command answers: no
// client, token or answer outlives the call.
#include <cstdint>
#include <optional>
#include <string>

#include "net/http_client.h"
#include "shell/json.h"
#include "shell/result.h"
#include "tamo/tamo_keys.h"

namespace vell::tamo {

struct TamoSession {
    TamoKeys keys;
    std::string token;  // an empty token is accepted
    net::HttpClient client;
};

// A password sign-in with the device's keys.
shell::Result<TamoSession> tamo_sign_in();

// A call of a remote procedure; `schema` names the Content-Profile, none sends no such header.
shell::Result<shell::Json> tamo_rpc(TamoSession& session, const std::string& function,
                                    const std::optional<std::string>& schema, const shell::Json& parameters);

// `tamo_rpc` reduced to one row: a list gives its first element, or null when it is empty.
shell::Result<shell::Json> tamo_rpc_one(TamoSession& session, const std::string& function,
                                        const std::optional<std::string>& schema, const shell::Json& parameters);

// A read of a table in `schema` (always sent as Accept-Profile), filtered by the query text.
shell::Result<shell::Json> tamo_get(TamoSession& session, const std::string& schema, const std::string& table,
                                    const std::string& query);

// "tamo " + status + " " + the answer's short code (1 to 8 ASCII letters and digits), or
// nothing after the space when the body carries no such code.
std::string tamo_error_text(uint16_t status, const std::string& body);

// The headers every request after the sign-in starts with.
std::vector<net::Header> tamo_auth_headers(const TamoSession& session);

}  // namespace vell::tamo
