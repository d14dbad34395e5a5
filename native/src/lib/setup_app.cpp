#include "lib/setup_app.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "lib/app_menu.h"
#include "lib/menu_event.h"
#include "links/deep_links.h"
#include "runner/runner_settings.h"
#include "secrets/keychain_flag.h"
#include "windows/app_windows.h"

namespace vell {
namespace {

// Without the worker the start cannot go on as it should; like every start-up failure this one
// ends the program with its text.
[[noreturn]] void fatal(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::exit(101);
}

void start_key_check() {
    try {
        // Reading runner.json must not hold up the first window.
        std::thread(check_keychain_flag).detach();
    } catch (const std::system_error& failure) {
        fatal("failed to spawn thread: " + failure.code().message());
    }
}

}  // namespace

shell::Unit setup_app(shell::AppHandle& app) {
    remove_stale_settings_saves();
    start_key_check();
    TRY_VOID(restore_windows(app));
    setup_deep_links(app);
    TRY_VOID(app.set_menu(app_menu()));
    app.on_menu_event(on_menu_event);
    return {};
}

}  // namespace vell
