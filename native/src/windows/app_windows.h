#pragma once
// App windows: opening, restoring, tracking and forgetting them, and the lead window. Every
// function here runs on the event-loop thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "windows/layout.h"

namespace vell {

// Page windows carry this label prefix; they never have a layout entry.
bool is_page_window_label(const std::string& label);

// `vell-N`, counting from the number of open entries + 1, skipping labels of live windows
// and of open entries.
std::string choose_label(const std::vector<Saved>& open, const std::function<bool(const std::string&)>& live);

// The window URL of an entry: the app page, with the thread as its query when it has one.
std::string window_url(const std::optional<std::string>& thread);

// Whether the probe point of a saved position lies on one of the monitors (edges included);
// with no monitor known it does.
bool position_on_a_monitor(double x, double y, const std::vector<shell::Monitor>& monitors);

// A saved size made to fit: at least the template's minimum, at most the largest monitor's
// logical width and height (with no monitor known, at most max_window_side), so that a size
// far beyond any screen is never built.
inline constexpr double max_window_side = 16384;
shell::LogicalSize fitted_size(shell::LogicalSize saved, shell::LogicalSize minimum, const std::vector<shell::Monitor>& monitors);

// At most this many saved windows are restored at a start, the first ones of the layout (the
// lead among them); the rest leave the layout with the next save. Each app window runs a web
// process of its own (150 to 300 MiB under software rendering), so more than this many would
// take gigabytes before the user has done anything, and a layout of thousands would exhaust
// the display server's clients.
inline constexpr std::size_t restored_windows_limit = 8;

// Refreshes the entry's geometry from its live window when every answer arrives; a missing or
// minimised window leaves it unchanged.
void capture_geometry(shell::AppHandle& app, Saved& entry);

shell::Result<shell::Window> build_window(shell::AppHandle& app, const Saved& entry);
shell::Result<shell::Window> open_window(shell::AppHandle& app, std::optional<std::string> thread);
void open_window_task(shell::AppHandle& app, std::optional<std::string> thread);
shell::Unit restore_windows(shell::AppHandle& app);

void save_window_state(shell::AppHandle& app);
void forget_window(shell::AppHandle& app, const std::string& label);
void remove_entry(shell::AppHandle& app, const std::string& label);

std::optional<shell::Window> focused_window(shell::AppHandle& app);
std::optional<shell::Window> lead_window(shell::AppHandle& app);

}  // namespace vell
