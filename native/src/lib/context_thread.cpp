/*
 * Builds the application context on a short-lived thread with a stack size of its own, while the
 * caller waits. The job struct carries the assets in and the finished context out. Failing to
 * start the thread is returned as an error, but failing to build the context ends the process.
 */
#include "lib/context_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "lib/context.h"

namespace vell {

namespace {

struct StartupJob {
    const shell::EmbeddedAssets* assets;
    std::optional<shell::Context> context;
};

void* build_context(void* argument) {
    auto* job = static_cast<StartupJob*>(argument);
    // An exception leaving a thread's entry function would terminate the program, so it is printed
    // here and the empty context signals the failure.
    try {
        job->context = build_app_context(*job->assets);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the start-up thread failed: %s\n", error.what());
    }
    return nullptr;
}

}  // namespace

shell::Result<shell::Context> build_context_on_startup_thread(const shell::EmbeddedAssets& assets) {
    StartupJob job{&assets, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int failure = pthread_attr_setstacksize(&attributes, startup_stack_size);
    pthread_t thread;
    if (failure == 0) failure = pthread_create(&thread, &attributes, build_context, &job);
    pthread_attr_destroy(&attributes);
    // The pthread calls return their error number instead of setting errno, hence
    // strerror(failure). The size in the text is fixed and must be kept in step with
    // startup_stack_size.
    if (failure != 0) return shell::fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(failure));
    // The job lives on this stack frame, so the join must come before it is read or goes out of
    // scope.
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "the generated application context failed during creation\n");
        std::exit(101);
    }
    return std::move(*job.context);
}

}  // namespace vell
