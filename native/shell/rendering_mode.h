#pragma once
// How web views draw: composited on the GPU, or without compositing. Compositing pays off only
// where the GL is hardware; on a software renderer (Xvfb, a remote session, a machine without a
// GPU) it costs every page process its own copy of the GL stack and buys nothing.
#include <optional>
#include <string>
#include <string_view>

namespace shell {

enum class RenderingMode { Compositing, NoCompositing };

// A renderer string as GL reports it ("llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa Intel(R) …").
bool is_software_renderer(std::string_view renderer);

// The choice: an override ("compositing" or "none"; the environment's before the build's) wins;
// otherwise compositing exactly when the display's GL is hardware. `renderer` is empty when the
// display offers no GL at all. An override with any other value is ignored (`error` says why).
struct RenderingChoice {
    RenderingMode mode = RenderingMode::NoCompositing;
    std::string error;  // empty unless an override was not understood
};
RenderingChoice choose_rendering(std::string_view environment_override, std::string_view build_override,
                                 const std::optional<std::string>& renderer);

}  // namespace shell
