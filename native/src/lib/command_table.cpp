#include "lib/command_table.h"
#include "links/link_commands.h"
#include "notion/notion_page.h"
#include "pages/page_hosts.h"
#include "pages/page_windows.h"
#include "runner/runner_commands.h"
#include "secrets/key_commands.h"
#include "studio/contact_card.h"
#include "studio/studio_write.h"
#include "tamo/tamo_commands.h"
#include "tamo/tamo_document.h"
#include "tamo/tamo_keys.h"
#include "windows/window_commands.h"

// Each module wires its commands here, one line each: replace `{}` by `bind<&function>("key", …)`
// with the page's argument keys in the order they are read, or by a small lambda taking a
// `CommandCall&` when the function's parameters need adapting.

namespace vell {

std::span<const Command> command_table() {
    static const Command table[] = {
        {"page_open", Runs::in_place, bind<&page_open>("url")},
        {"link_take", Runs::in_place, bind<&link_take>()},
        {"open_vcard", Runs::in_place, bind<&studio::open_vcard>("fileName", "card")},
        {"page_hosts", Runs::in_place, bind<&page_hosts>()},
        {"runner_pair", Runs::lane, bind<&runner_pair>("url", "anonKey", "refreshToken", "userId"), runner_lane},
        {"runner_stop", Runs::lane, bind<&runner_stop>(), runner_lane},
        {"notion_page", Runs::task, bind<&notion::notion_page>("id")},
        {"window_open", Runs::in_place, bind<&window_open>("thread")},
        {"app_focused", Runs::in_place, bind<&app_focused>()},
        {"runner_start", Runs::lane, bind<&runner_start>("space"), runner_lane},
        {"runner_serve", Runs::lane, bind<&runner_serve>("space"), runner_lane},
        {"tamo_contact", Runs::task, bind<&tamo::tamo_contact>("company", "id")},
        {"tamo_segment", Runs::task, bind<&tamo::tamo_segment>("company", "id")},
        {"studio_write", Runs::lane, bind<&studio::studio_write>(), files_lane},
        {"runner_status", Runs::lane, bind<&runner_status>(), runner_lane},
        {"tamo_document", Runs::task, bind<&tamo::tamo_document>("id", "kind")},
        {"tamo_open_app", Runs::in_place, bind<&tamo::tamo_open_app>("path")},
        {"window_thread", Runs::in_place, bind<&window_thread>("thread")},
        {"runner_set_key", Runs::in_place, bind<&runner_set_key>("name", "value")},
        {"tamo_available", Runs::in_place, bind<&tamo::tamo_available>()},
        {"window_is_lead", Runs::in_place, bind<&window_is_lead>()},
        {"page_hosts_set", Runs::in_place, bind<&page_hosts_set>("hosts")},
        {"notion_available", Runs::in_place, bind<&notion_available>()},
        {"tamo_join_segment", Runs::task, bind<&tamo::tamo_join_segment>("company", "segment", "contact")},
        {"tamo_log_activity", Runs::task,
         bind<&tamo::tamo_log_activity>("company", "contact", "subject", "body", "link", "sourceRef", "payload")},
        // The page sends it only outside the desktop program; here it is answered as unknown.
        {"tamo_save_keys", Runs::never, {}},
    };
    return table;
}

}  // namespace vell
