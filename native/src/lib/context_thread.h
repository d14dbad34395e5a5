#pragma once
// Builds the application context on a dedicated start-up thread with an 8 MiB stack and waits
// for it at once, so nothing else runs meanwhile.
#include "shell/assets.h"
#include "shell/context.h"
#include "shell/result.h"

namespace vell {

inline constexpr std::size_t startup_stack_size = 8 * 1024 * 1024;

// Fails only when the thread cannot be created ("unable to create thread with 8MiB stack: …").
// A failure inside the thread writes its text and ends the process at once with exit code 101.
shell::Result<shell::Context> build_context_on_startup_thread(const shell::EmbeddedAssets& assets);

}  // namespace vell
