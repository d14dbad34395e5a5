/*
 * Decides between compositing and no compositing from two text settings and the renderer string.
 * The settings are tried in order and the first one understood ends the search; otherwise the
 * renderer is matched against a list of known software names.
 */
#include "rendering_mode.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace shell {

namespace {

// Mesa's software rasterizers and the stand-ins of virtual machines and remote sessions.
constexpr std::array software_renderers{"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe"};

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<RenderingMode> parse_override(std::string_view value) {
    if (value == "compositing") return RenderingMode::Compositing;
    if (value == "none") return RenderingMode::NoCompositing;
    return std::nullopt;
}

}  // namespace

bool is_software_renderer(std::string_view renderer) {
    std::string text = lower(renderer);
    // A substring match on lower-cased text, so "llvmpipe (LLVM 15.0.6, 256 bits)" is found
    // despite its suffix.
    return std::ranges::any_of(software_renderers, [&](std::string_view name) { return text.contains(name); });
}

RenderingChoice choose_rendering(std::string_view environment_override, std::string_view build_override,
                                 const std::optional<std::string>& renderer) {
    RenderingChoice choice;
    for (std::string_view value : {environment_override, build_override}) {
        // An environment value of "auto" does not end the search: a build value of "none" still
        // applies after it.
        if (value.empty() || value == "auto") continue;
        if (auto mode = parse_override(value)) {
            choice.mode = *mode;
            return choice;
        }
        // Only the first bad value is reported. A valid build override after it still wins, and
        // the error is returned along with that mode.
        if (choice.error.empty())
            choice.error = "the rendering setting \"" + std::string(value) + "\" is none of auto, compositing or none; "
                           "choosing by the display";
    }
    bool hardware = renderer && !renderer->empty() && !is_software_renderer(*renderer);
    choice.mode = hardware ? RenderingMode::Compositing : RenderingMode::NoCompositing;
    return choice;
}

}  // namespace shell
