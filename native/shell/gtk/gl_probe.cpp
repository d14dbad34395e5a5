/*
 * Finds the name of the GL renderer behind the default GDK display, or nothing when it cannot be
 * learned. display_gl_renderer looks for a GPU device, opens EGL on the connection GDK already
 * holds, and makes a short-lived GLES 2 context just to ask. GDK must have its display open first;
 * without one the answer is empty.
 */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

#include <filesystem>

#include "gtk_parts.h"

namespace shell::gtk {

namespace {

EGLDisplay platform_display(GdkDisplay* display) {
    // An extension function, so it is looked up at run time and may be missing.
    auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_display) return EGL_NO_DISPLAY;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) return get_display(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(display), nullptr);
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display))
        return get_display(EGL_PLATFORM_WAYLAND_KHR, gdk_wayland_display_get_wl_display(display), nullptr);
#endif
    return EGL_NO_DISPLAY;
}

std::optional<std::string> renderer_of(EGLDisplay egl) {
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint config_wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    // The call can succeed and still match no config, so the count is checked too.
    if (!eglChooseConfig(egl, config_wanted, &config, 1, &found) || found < 1) return std::nullopt;
    const EGLint context_wanted[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, context_wanted);
    if (context == EGL_NO_CONTEXT) return std::nullopt;
    std::optional<std::string> renderer;
    // Surfaceless: nothing is drawn, only the renderer's name is read.
    if (eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        using GetString = const unsigned char* (*)(unsigned int);
        auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
        constexpr unsigned int gl_renderer = 0x1F01;
        if (const unsigned char* name = get_string ? get_string(gl_renderer) : nullptr)
            renderer = reinterpret_cast<const char*>(name);
        // A context that is still current is only marked for deletion, so it is released before it
        // is destroyed.
        eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(egl, context);
    return renderer;
}

}  // namespace

// Without a GPU device there is no hardware GL to find, and asking would only load the
// software renderer into this process.
std::optional<std::string> display_gl_renderer() {
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ignored;
    if (!std::filesystem::exists("/dev/dri", ignored) && !std::filesystem::exists("/dev/nvidiactl", ignored)) return std::nullopt;
    EGLDisplay egl = platform_display(gdk_display_get_default());
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr)) return std::nullopt;
    std::optional<std::string> renderer = renderer_of(egl);
    eglTerminate(egl);
    // Drops what EGL keeps for this thread, such as the API bound in renderer_of.
    eglReleaseThread();
    return renderer;
}

}  // namespace shell::gtk
