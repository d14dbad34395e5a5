#pragma once
#include <functional>
#include <optional>
#include <string>

#include "geometry.h"

namespace shell {

// How a window is built. `url` is either app-relative ("index.html?thread=…", served from the
// embedded assets on the app origin) or an absolute external address ("https://…").
struct WindowConfig {
    std::string label;
    std::string url = "index.html";
    std::string title;
    LogicalSize inner_size{800, 600};
    std::optional<LogicalSize> min_inner_size;
    std::optional<LogicalPosition> position;  // none: centred when `center`, else the system places it
    bool center = false;
    bool drag_drop_enabled = true;  // false: drops reach the page as browser events
    bool visible = true;
    bool focused = true;
    bool create = true;  // the template in the configuration has false: it is never opened itself
    // External pages only: called on the event loop whenever the page's document title changes.
    std::function<void(const std::string& title)> on_document_title_changed;
};

}  // namespace shell
