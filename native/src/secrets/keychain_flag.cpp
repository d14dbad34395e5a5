/*
 * Reads the runner settings once and passes the missing-keychain warning on when both of its
 * conditions hold.
 */
#include "secrets/keychain_flag.h"

#include "runner/runner_settings.h"
#include "secrets/provider_keys.h"
#include "secrets/warn_once.h"

namespace vell {

void check_keychain_flag() {
    shell::Json settings = read_runner_settings();
    auto flag = settings.find("runner_reads_keychain");
    auto providers = settings.find("providers");
    // The type is tested first because get<bool>() throws on anything else; the text "true"
    // therefore counts as not set.
    bool reads_keychain = flag != settings.end() && flag->is_boolean() && flag->get<bool>();
    bool holds_keys = providers != settings.end() && providers->is_object() && !providers->empty();
    if (reads_keychain && holds_keys) warn_once(keychain_missing_warning);
}

}  // namespace vell
