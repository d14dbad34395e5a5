/*
 * Registers the commands through which a page asks about windows, web views, monitors and the
 * cursor. Queries about one window sit in a table of functions taking the app and a label; a
 * shared wrapper finds the label, runs the query and settles the call. Commands that concern no
 * single window are registered one by one and ignore any label. Failures travel as Result errors
 * up to the point where the call is rejected.
 */
#include "window_getters.h"

#include "app.h"
#include "core_arguments.h"

namespace shell {

namespace {

Json position_json(PhysicalPosition position) { return Json{{"x", position.x}, {"y", position.y}}; }
Json size_json(PhysicalSize size) { return Json{{"width", size.width}, {"height", size.height}}; }

Json monitor_json(const Monitor& monitor) {
    // An unnamed monitor still carries the "name" key, with null as its value.
    return Json{{"name", monitor.name ? Json(*monitor.name) : Json(nullptr)},
                {"position", position_json(monitor.position)},
                {"size", size_json(monitor.size)},
                {"scaleFactor", monitor.scale_factor}};
}

Json monitor_or_null(const std::optional<Monitor>& monitor) { return monitor ? monitor_json(*monitor) : Json(nullptr); }

// The left and top edges belong to the monitor, the right and bottom ones do not. With a width of
// 1920 at x 0, the point 1919 is inside and 1920 falls to a neighbour starting there, so monitors
// side by side never both claim a point. Sizes are widened to int64_t before they are added to the
// position.
bool contains(const Monitor& monitor, int64_t x, int64_t y) {
    return x >= monitor.position.x && y >= monitor.position.y && x < monitor.position.x + int64_t(monitor.size.width) &&
           y < monitor.position.y + int64_t(monitor.size.height);
}

// The first match wins, so when monitors overlap, as mirrored ones do, the order of app.monitors()
// decides. A point outside them all gives nullopt, which callers turn into null.
std::optional<Monitor> monitor_at(const AppHandle& app, int64_t x, int64_t y) {
    for (auto& monitor : app.monitors())
        if (contains(monitor, x, y)) return monitor;
    return std::nullopt;
}

// The calling window, or the one a `label` argument names.
Result<std::string> target_label(const Invoke& call, std::string_view command) {
    // A missing label and an explicit null both mean the calling window. Any other value that is
    // not a string is an error, not a fallback, so a malformed call does not act on the caller's
    // window by mistake.
    const Json* label = argument(call, "label");
    if (!label || label->is_null()) return call.window_label;
    if (!label->is_string()) return fail(invalid_argument("label", command, "a window label"));
    return label->get<std::string>();
}

using Query = Result<Json> (*)(AppHandle&, const std::string& label);

// Turns a typed backend answer into JSON and keeps an error as it is. Positions and sizes need
// named fields; other types convert directly. The constexpr branches matter: only the one chosen
// for T is instantiated, so T needs to fit that conversion alone.
template <class T>
Result<Json> as_json(Result<T> value) {
    if (!value) return fail(value.error());
    if constexpr (std::is_same_v<T, PhysicalPosition>) return position_json(*value);
    else if constexpr (std::is_same_v<T, PhysicalSize>) return size_json(*value);
    else return Json(*value);
}

// The window the monitor is on is the one holding its top-left corner, as the toolkit places it.
Result<Json> current_monitor(AppHandle& app, const std::string& label) {
    // An unknown position returns the backend's error here. A position off every monitor is a
    // success with null: with one monitor at 0,0, a window whose corner is at -5,10 answers null
    // even if most of it shows.
    TRY(auto position, app.backend().outer_position(label));
    return monitor_or_null(monitor_at(app, position.x, position.y));
}

Result<Json> toggle_maximize(AppHandle& app, const std::string& label) {
    // The only entry in the table that changes a window. Success carries no value, so the page
    // receives null.
    TRY_VOID(app.backend().toggle_maximize(label));
    return Json(nullptr);
}

// The framework builds every window with the toolkit's decorations, resizable, closable and
// enabled, never above others, and grants the page no command that changes any of it; so
// these answer the built state once the window is known to exist.
template <bool value>
Result<Json> built_state(AppHandle& app, const std::string& label) {
    // The answer is a constant, so without this check a label that names no window would get one
    // too.
    if (!app.backend().has_window(label)) return fail("window not found: " + label);
    return Json(value);
}

// Each window holds one web view, of the window's label, filling the window's content area.
Result<Json> webview_position(AppHandle& app, const std::string& label) {
    if (!app.backend().has_window(label)) return fail("webview not found: " + label);
    return position_json({0, 0});
}

// Keyed by the full command name the page invokes. The table is built on the first call and shared
// afterwards. Entries are plain function pointers, so a lambda added here cannot capture; whatever
// it needs must come from the app or the label.
const std::map<std::string, Query, std::less<>>& window_queries() {
    static const std::map<std::string, Query, std::less<>> queries{
        {"plugin:window|is_focused", [](AppHandle& a, const std::string& l) { return as_json(a.backend().is_focused(l)); }},
        {"plugin:window|is_minimized", [](AppHandle& a, const std::string& l) { return as_json(a.backend().is_minimized(l)); }},
        {"plugin:window|is_maximized", [](AppHandle& a, const std::string& l) { return as_json(a.backend().is_maximized(l)); }},
        {"plugin:window|is_fullscreen", [](AppHandle& a, const std::string& l) { return as_json(a.backend().is_fullscreen(l)); }},
        {"plugin:window|is_visible", [](AppHandle& a, const std::string& l) { return as_json(a.backend().is_visible(l)); }},
        {"plugin:window|scale_factor", [](AppHandle& a, const std::string& l) { return as_json(a.backend().scale_factor(l)); }},
        {"plugin:window|title", [](AppHandle& a, const std::string& l) { return as_json(a.backend().title(l)); }},
        {"plugin:window|outer_position", [](AppHandle& a, const std::string& l) { return as_json(a.backend().outer_position(l)); }},
        {"plugin:window|inner_size", [](AppHandle& a, const std::string& l) { return as_json(a.backend().inner_size(l)); }},
        // The toolkit reports the content area's size and the window's origin; the frame the
        // window manager draws around them is not known to it, so inner and outer agree.
        {"plugin:window|inner_position", [](AppHandle& a, const std::string& l) { return as_json(a.backend().outer_position(l)); }},
        {"plugin:window|outer_size", [](AppHandle& a, const std::string& l) { return as_json(a.backend().inner_size(l)); }},
        {"plugin:window|current_monitor", current_monitor},
        {"plugin:window|internal_toggle_maximize", toggle_maximize},
        {"plugin:window|is_decorated", built_state<true>},
        {"plugin:window|is_resizable", built_state<true>},
        {"plugin:window|is_closable", built_state<true>},
        {"plugin:window|is_maximizable", built_state<true>},
        {"plugin:window|is_minimizable", built_state<true>},
        {"plugin:window|is_enabled", built_state<true>},
        {"plugin:window|is_always_on_top", built_state<false>},
        // The desktop theme is not known to the toolkit's windows here: null is "the system's".
        {"plugin:window|theme", [](AppHandle& a, const std::string& l) -> Result<Json> {
             if (!a.backend().has_window(l)) return fail("window not found: " + l);
             return Json(nullptr);
         }},
        {"plugin:webview|webview_position", webview_position},
        {"plugin:webview|webview_size", [](AppHandle& a, const std::string& l) { return as_json(a.backend().inner_size(l)); }},
    };
    return queries;
}

// Answers the call exactly once, by either resolving or rejecting.
void settle(Invoke& call, const Result<Json>& answer) {
    if (answer) call.responder.resolve(*answer);
    else call.responder.reject(answer.error());
}

Result<Json> monitor_from_point(AppHandle& app, const Invoke& call) {
    const Json* x = argument(call, "x");
    const Json* y = argument(call, "y");
    // Checked before the conversion below, since get<double>() on a JSON value of another type,
    // such as a string, would throw.
    if (!x || !x->is_number()) return fail(invalid_argument("x", "monitor_from_point", "a number"));
    if (!y || !y->is_number()) return fail(invalid_argument("y", "monitor_from_point", "a number"));
    // The casts drop the fraction towards zero: 1919.9 is looked up as 1919 and stays on a monitor
    // 1920 wide at x 0.
    return monitor_or_null(monitor_at(app, static_cast<int64_t>(x->get<double>()), static_cast<int64_t>(y->get<double>())));
}

}  // namespace

// Adds to the caller's table. emplace leaves an existing entry in place, so a command already
// registered under the same name keeps its handler.
void add_window_getters(std::map<std::string, CoreCommand, std::less<>>& table) {
    for (auto& [name, query] : window_queries()) {
        // The part after the bar, "is_focused" from "plugin:window|is_focused", is used only to
        // name the command in the label error.
        std::string command = name.substr(name.find('|') + 1);
        // Query and command are captured by value, because the handler outlives this loop and its
        // local string.
        table.emplace(name, [query, command](AppHandle& app, Invoke& call) {
            auto label = target_label(call, command);
            // A bad label rejects the call before the query runs, so a refused toggle changes
            // nothing.
            settle(call, label ? query(app, *label) : Result<Json>(fail(label.error())));
        });
    }
    table.emplace("plugin:window|available_monitors", [](AppHandle& app, Invoke& call) {
        Json list = Json::array();
        // With no monitors the page gets an empty array, not null.
        for (auto& monitor : app.monitors()) list.push_back(monitor_json(monitor));
        call.responder.resolve(list);
    });
    table.emplace("plugin:window|primary_monitor",
                  [](AppHandle& app, Invoke& call) { call.responder.resolve(monitor_or_null(app.primary_monitor())); });
    table.emplace("plugin:window|monitor_from_point", [](AppHandle& app, Invoke& call) { settle(call, monitor_from_point(app, call)); });
    // This one can fail, unlike the monitor list, so it goes through settle to reject with the
    // backend's error.
    table.emplace("plugin:window|cursor_position", [](AppHandle& app, Invoke& call) {
        settle(call, as_json(app.backend().cursor_position()));
    });
    table.emplace("plugin:window|get_all_windows", [](AppHandle& app, Invoke& call) {
        call.responder.resolve(Json(app.backend().window_labels()));
    });
    // Mobile only: no activity or scene on the desktop.
    table.emplace("plugin:window|activity_name", [](AppHandle&, Invoke& call) { call.responder.resolve(nullptr); });
    table.emplace("plugin:window|scene_identifier", [](AppHandle&, Invoke& call) { call.responder.resolve(nullptr); });
    table.emplace("plugin:webview|get_all_webviews", [](AppHandle& app, Invoke& call) {
        Json list = Json::array();
        // Both fields hold the same string, so a page can use either one to address the window.
        for (auto& label : app.backend().window_labels()) list.push_back(Json{{"label", label}, {"windowLabel", label}});
        call.responder.resolve(list);
    });
}

}  // namespace shell
