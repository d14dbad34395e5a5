#pragma once
// The compiled-in application context: package identity, the window template every app window
// is built from, where the page comes from, the plug-in settings and the permission grants.
// Nothing of it is read at run time and nothing of it changes.
#include "shell/assets.h"
#include "shell/context.h"

namespace vell {

inline constexpr const char* app_identifier = "app.vell.desktop";

// The updater's manifest: the public release object of the back-end project the page uses.
std::string updater_endpoint(std::string_view backend_url);

shell::Context build_app_context(const shell::EmbeddedAssets& assets);

}  // namespace vell
