#pragma once
// The script interface installed in app pages: `window.__VELL_SHELL__`.
#include <string>
#include <string_view>

namespace shell::gtk {

inline constexpr std::string_view message_handler_name = "vell";

// The script, with the per-process key that marks calls as coming from this script in the
// app page's top frame; frames that never received the script cannot know it.
std::string bridge_script(std::string_view key);

// The body of the function that hands one event to the page; the event arrives as the
// argument `message` (JSON text), never spliced into the script.
inline constexpr const char* deliver_event_body =
    "const deliver = window.__VELL_SHELL_DELIVER__; if (deliver) deliver(message);";

}  // namespace shell::gtk
