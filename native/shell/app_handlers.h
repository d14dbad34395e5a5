#pragma once
// What the builder hands to the application handle: the Part code's handlers, the plug-ins and
// the task run time.
#include <memory>
#include <vector>

#include "app.h"
#include "task_runtime.h"

namespace shell {

struct AppHandle::Handlers {
    CommandHandler command;
    WindowEventHandler window_event;
    SetupHook setup;
    RunEventHandler run_event;
    MenuEventHandler menu_event;
    OpenUrlHandler open_url;
    std::vector<std::unique_ptr<Plugin>> plugins;
    TaskRuntime tasks{4};
};

}  // namespace shell
