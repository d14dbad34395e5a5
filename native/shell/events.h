#pragma once
#include <string>

namespace shell {

enum class WindowEventKind {
    CloseRequested,
    Destroyed,
    Focused,  // `focused` says gained (true) or lost (false)
    Resized,
    Moved,
    ScaleFactorChanged,
    ThemeChanged,
    DragDrop,
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Resized;
    bool focused = false;
};

enum class RunEventKind {
    Ready,          // the loop is running; the set-up hook has run
    ExitRequested,  // the last window closed or exit was asked for; never vetoed
    Exit,           // the loop is ending: the last chance to save
    PageProcessLost,  // a page process ended under windows (a crash); they were reloaded
};

struct RunEvent {
    RunEventKind kind = RunEventKind::Exit;
    int exit_code = 0;
    int windows = 0;  // PageProcessLost: how many windows were reloaded
};

}  // namespace shell
