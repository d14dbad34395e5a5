/*
 * Checks how the rendering mode is chosen from an environment setting, a build setting and the
 * name of the GL renderer. The environment comes first, then the build, and the renderer decides
 * only if neither does.
 */
#include "shell/rendering_mode.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// Empty strings stand for settings that were not made, and a renderer without a value for a
// display without GL.
struct Case {
    const char* environment;
    const char* build;
    std::optional<std::string> renderer;
    RenderingMode expected;
    // Reports a setting that was not understood. The choice goes on as if it were absent, so
    // "fast" with the build's "none" gives both an error and NoCompositing.
    bool error;
};

TEST(RenderingMode, ChoosesByDisplayUnlessOverridden) {
    const std::string hardware = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
    const std::string software = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const Case cases[] = {
        {"", "", hardware, RenderingMode::Compositing, false},
        {"", "", software, RenderingMode::NoCompositing, false},
        {"", "", std::nullopt, RenderingMode::NoCompositing, false},  // no GL at all (a remote session)
        {"", "", std::string(), RenderingMode::NoCompositing, false},
        {"", "auto", hardware, RenderingMode::Compositing, false},
        {"", "none", hardware, RenderingMode::NoCompositing, false},  // the build's choice
        {"", "compositing", software, RenderingMode::Compositing, false},
        {"compositing", "none", software, RenderingMode::Compositing, false},  // the environment's first
        {"auto", "none", hardware, RenderingMode::NoCompositing, false},  // "auto" defers to the build
        {"fast", "", hardware, RenderingMode::Compositing, true},  // not understood: by the display
        {"fast", "none", hardware, RenderingMode::NoCompositing, true},
    };
    for (const Case& c : cases) {
        RenderingChoice choice = choose_rendering(c.environment, c.build, c.renderer);
        EXPECT_EQ(choice.mode, c.expected) << c.environment << " / " << c.build << " / " << c.renderer.value_or("(no GL)");
        EXPECT_EQ(!choice.error.empty(), c.error) << c.environment << " / " << c.build;
    }
}

TEST(RenderingMode, TellsSoftwareRenderers) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "SWRAST"})
        EXPECT_TRUE(is_software_renderer(name)) << name;
    // The first name contains "LLVM" although it is a hardware renderer, so that word alone must
    // not count as software.
    for (const char* name : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", "NVIDIA GeForce RTX 3060/PCIe/SSE2",
                             "Mesa Intel(R) Xe Graphics (TGL GT2)"})
        EXPECT_FALSE(is_software_renderer(name)) << name;
}

}  // namespace
}  // namespace shell
