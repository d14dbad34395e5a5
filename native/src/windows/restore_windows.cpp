#include <mutex>
#include <utility>

#include "windows/app_windows.h"
#include "windows/layout_file.h"
#include "windows/windows_state.h"

namespace vell {
namespace {

// A file edited by hand may name one window twice. Its second entry cannot be built next to
// the first; dropping every entry of that label would lose the window that was built.
void drop_repeated_entries(WindowsState& state, const std::string& label) {
    std::lock_guard lock(state.mutex);
    bool seen = false;
    std::erase_if(state.layout.open, [&](const Saved& entry) {
        if (entry.label != label) return false;
        return std::exchange(seen, true);
    });
}

}  // namespace

shell::Unit restore_windows(shell::AppHandle& app) {
    Layout stored = read_layout_file(app);
    remove_stale_saves(app);
    if (stored.open.size() > restored_windows_limit) stored.open.resize(restored_windows_limit);
    const std::vector<Saved> entries = stored.open;
    auto& state = app.state<WindowsState>();
    {
        std::lock_guard lock(state.mutex);
        state.layout = std::move(stored);
    }
    for (const Saved& entry : entries) {
        if (app.get_window(entry.label)) {
            drop_repeated_entries(state, entry.label);
            continue;
        }
        // The file keeps entries that fail here until the next save replaces it.
        if (!build_window(app, entry)) remove_entry(app, entry.label);
    }
    {
        std::lock_guard lock(state.mutex);
        if (!state.layout.open.empty()) return {};
    }
    TRY_VOID(open_window(app, std::nullopt));
    return {};
}

}  // namespace vell
