/*
 * Edits or looks up the provider keys for the page's commands, writing through
 * change_runner_settings and looking up through provider_key.
 */
#include "secrets/key_commands.h"

#include "runner/runner_settings.h"
#include "runner/unicode_text.h"
#include "secrets/provider_keys.h"
#include "secrets/warn_once.h"

namespace vell {

shell::Unit runner_set_key(std::string name, std::string value) {
    std::string trimmed(trim_white_space(value));
    warn_once(keychain_missing_warning);
    return change_runner_settings([&](shell::Json& settings) {
        shell::Json& providers = settings["providers"];
        // The index above creates a missing member as null; this turns null, or a value of any
        // other type, into an object that can take names.
        if (!providers.is_object()) providers = shell::Json::object();
        if (trimmed.empty()) providers.erase(name);
        else providers[name] = trimmed;
    });
}

bool notion_available() { return provider_key("notion").has_value(); }

}  // namespace vell
