#pragma once
// The window layout: which app windows are open, what each shows and where it stands, and the
// window closed last. `WindowsState` holds it in memory; windows.json is its copy on disk.
#include <optional>
#include <string>
#include <vector>

namespace vell {

// One app window. Geometry is in logical pixels: the frame's outer position and the content
// area's inner size. Any value may be absent; positions and sizes are only used as pairs.
struct Saved {
    std::string label;
    std::optional<std::string> thread;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> width;
    std::optional<double> height;
    bool operator==(const Saved&) const = default;
};

struct Layout {
    std::vector<Saved> open;    // in opening order; the first one is the lead window
    std::optional<Saved> last;  // the window closed most recently, its thread cleared
    bool operator==(const Layout&) const = default;
};

}  // namespace vell
