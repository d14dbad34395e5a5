#pragma once
// The CRM commands the web page's contact cards, segment views and timeline notes call. Each
// checks its arguments first, then signs in afresh and makes its requests one after the other.
#include <optional>
#include <string>

#include "shell/json.h"
#include "shell/result.h"

namespace vell::tamo {

// `TamoContact`: the one-row answer of `card_of`.
shell::Result<shell::Json> tamo_contact(std::string company, std::string id);

// `TamoSegment`: {members, name}.
shell::Result<shell::Json> tamo_segment(std::string company, std::string id);

shell::Result<shell::Json> tamo_join_segment(std::string company, std::string segment, std::string contact);

shell::Result<shell::Json> tamo_log_activity(std::string company, std::string contact, std::string subject,
                                             std::optional<std::string> body, std::optional<std::string> link,
                                             std::string source_ref, std::optional<shell::Json> payload);

// This platform has no native CRM application: the page opens the CRM's web address itself.
bool tamo_open_app(std::string path);

}  // namespace vell::tamo
