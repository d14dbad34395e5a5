#pragma once
// What the builder hands to the application handle: the program's handlers, the plug-ins and
// the task run time.
#include <map>
#include <memory>
#include <mutex>
#include <string>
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
    std::mutex lanes_mutex;
    std::map<std::string, std::unique_ptr<TaskRuntime>, std::less<>> lanes;  // one worker each, made when first used
};

}  // namespace shell
