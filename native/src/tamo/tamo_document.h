#pragma once
// A CRM document for the page's document sheet: the row, then what the later requests add.
// Only the first read decides whether the command succeeds; every later request adds what it
// can and is passed over when it fails.
#include <string>

#include "shell/json.h"
#include "shell/result.h"

namespace vell::tamo {

// `TamoDocument`: {deal, document, has_attachment, pdf_url}.
shell::Result<shell::Json> fetch_tamo_document(const std::string& id, const std::string& kind);

// Command `tamo_document`.
shell::Result<shell::Json> tamo_document(std::string id, std::string kind);

// The attachment to sign: the first PDF by MIME type or by file name, else the first row.
const shell::Json& choose_attachment(const shell::Json& rows);

}  // namespace vell::tamo
