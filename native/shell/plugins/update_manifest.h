#pragma once
// The update manifest ("releases/latest.json"): the newest version and, per platform, the
// package to download with its minisign signature.
//   {"version": "0.3.49", "notes": "…", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/vell-0.3.49-linux-x86_64.tar.gz",
//                                   "signature": "<minisign signature file, or its base64>"}}}
#include <optional>
#include <string>
#include <string_view>

#include "../json.h"
#include "../result.h"

namespace shell {

struct Update {
    std::string version;
    std::string current_version;
    std::optional<std::string> body;  // release notes
    std::optional<std::string> date;
    std::string url;
    std::string signature;

    Json to_page() const;  // what `check` answers: {version, currentVersion, body, date}
};

// The platform key of this build, e.g. "linux-x86_64".
std::string_view update_target();

// The update the manifest offers over `current`, or none when it is not newer.
Result<std::optional<Update>> read_update_manifest(const Json& manifest, std::string_view current,
                                                   std::string_view target = update_target());

}  // namespace shell
