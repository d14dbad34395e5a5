/*
 * Lets a test stage windows, drive the program's own functions and read back the result. The
 * fixture and the application share one state object, so edits through layout() are seen by the
 * code under test. Staging helpers touch memory and backend records only, while write_file and
 * stored use the program's own text form of the layout on disk.
 */
#pragma once
// An application on the headless backend with WindowsState managed and the close request
// wired to forget_window, as the program's window-event handler does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "shell/headless/headless_app.h"
#include "windows/app_windows.h"
#include "windows/layout_file.h"
#include "windows/layout_form.h"
#include "windows/windows_state.h"

namespace vell::testing {

class WindowsTest : public ::testing::Test {
protected:
    // Must be declared before headless, whose initializer passes it to the builder; members are
    // initialized in declaration order.
    std::shared_ptr<WindowsState> state = std::make_shared<WindowsState>();
    shell::testing::HeadlessApp headless{shell::Builder().manage(state).on_window_event(
        [](shell::Window& window, const shell::WindowEvent& event) {
            if (event.kind == shell::WindowEventKind::CloseRequested) forget_window(window.app(), window.label());
        })};

    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing.
        std::filesystem::remove_all(backend().config_root().parent_path(), ignored);
    }

    shell::AppHandle& app() { return headless.app(); }
    shell::HeadlessBackend& backend() { return headless.backend(); }
    Layout& layout() { return state->layout; }
    std::filesystem::path file() { return *layout_path(app()); }

    std::string file_text() {
        // A missing file yields an empty string; binary mode keeps the bytes exact for
        // comparisons.
        std::ifstream in(file(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    Layout stored() {
        auto read = parse_layout(file_text());
        // Records a failure without stopping the test, then falls back to an empty layout.
        EXPECT_TRUE(read) << "windows.json does not read back: " << file_text();
        return read.value_or(Layout{});
    }
    void write_file(const Layout& layout) {
        std::filesystem::create_directories(file().parent_path());
        // The temporary stream closes at the end of this statement, so the text can be read at
        // once.
        std::ofstream(file(), std::ios::binary) << layout_text(layout);
    }

    // A live app window with an entry, standing where the test puts it (scale 1 unless told).
    void place(const std::string& label, double x, double y, uint32_t width, uint32_t height, double scale = 1.0) {
        if (!backend().record(label)) {
            shell::WindowConfig config;
            config.label = label;
            ASSERT_TRUE(app().build_window(config));
        }
        shell::HeadlessWindow& window = *backend().record(label);
        window.scale_factor = scale;
        // Logical to physical: 100, 80 at scale 1.5 becomes 150, 120. The casts drop any fraction.
        window.outer_position = {static_cast<int32_t>(x * scale), static_cast<int32_t>(y * scale)};
        window.inner_size = {static_cast<uint32_t>(width * scale), static_cast<uint32_t>(height * scale)};
        window.focused = false;
        bool entered = false;
        for (const Saved& entry : layout().open) entered |= entry.label == label;
        // Entries keep logical values. Placing a label again moves its window but leaves its
        // existing entry as it was.
        if (!entered) layout().open.push_back(Saved{.label = label, .x = x, .y = y, .width = width, .height = height});
    }
    void focus(const std::string& label) {
        // At most one window ends up focused; an unknown label leaves none.
        for (auto& [other, window] : backend().records()) window.focused = other == label;
    }
    std::vector<std::string> open_labels() {
        std::vector<std::string> labels;
        for (const Saved& entry : layout().open) labels.push_back(entry.label);
        return labels;
    }
};

// The thread comes last here but second in Saved, so that tests can omit it.
inline Saved geometry(std::string label, std::optional<double> x, std::optional<double> y, std::optional<double> width,
                      std::optional<double> height, std::optional<std::string> thread = std::nullopt) {
    return Saved{std::move(label), std::move(thread), x, y, width, height};
}

}  // namespace vell::testing
