#pragma once
// Contact cards handed to the system: the card is written to the temporary folder's
// vell-contacts and opened with the desktop's application for vCard files, which offers to
// import it.
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/result.h"
#include "studio/system_opener.h"

namespace vell::studio {

// 4 to 80 bytes of ASCII letters, digits, "-" and ".", ending in ".vcf", not starting with ".".
bool is_vcard_file_name(std::string_view name);

// 11 to 65,536 bytes beginning with "BEGIN:VCARD".
bool is_vcard(std::string_view card);

// Command `open_vcard`: null once the file is written and handed to the desktop through the
// platform backend.
shell::Unit open_vcard(shell::AppHandle& app, std::string file_name, std::string card);
shell::Unit open_vcard_with(const std::string& file_name, const std::string& card, const SystemOpener& opener);

}  // namespace vell::studio
