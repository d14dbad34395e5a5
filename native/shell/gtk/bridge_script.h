#pragma once
// The script interface installed in app pages: `window.__VELL_SHELL__`, and the channel behind it.
#include <string>
#include <string_view>

namespace shell::gtk {

inline constexpr std::string_view message_handler_name = "vell";

// The script world of the channel: the message handler is registered in it alone.
inline constexpr const char* channel_world = "vell-channel";

// The channel's script, run in channel_world, with the per-process key that marks calls as
// coming from this script in the app page's top frame.
std::string bridge_channel_script(std::string_view key);

// The page's script interface, run in the page's own world; it reaches the channel's script
// through events on the document.
std::string bridge_page_script();

// The body of the function that hands one event to the page; the event arrives as the
// argument `message` (JSON text), never spliced into the script.
inline constexpr const char* deliver_event_body =
    "const deliver = window.__VELL_SHELL_DELIVER__; if (deliver) deliver(message);";

}  // namespace shell::gtk
