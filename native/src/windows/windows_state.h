#pragma once
// The managed state of the app windows: one lock over the layout. Held while geometry is read
// from live windows and while windows.json is written, never while a window is built.
#include <mutex>

#include "windows/layout.h"

namespace vell {

struct WindowsState {
    std::mutex mutex;
    Layout layout;  // the empty layout until the windows are restored at start
};

}  // namespace vell
