/*
 * Opens Mesa's surfaceless display, binds the GL flavour asked for and makes a context current
 * with no surface, so drawing has to go to framebuffer objects. Create stores the display and
 * context handles as it obtains them, and the other methods test those two, null meaning absent.
 * Destroy gives up only the context; CloseDisplay gives up the context and then the display.
 */
#include "engine/render/gl/egl_offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/render/gl/gl_api.h"

namespace wobble {

EglOffscreen::~EglOffscreen() { Destroy(); }

void EglOffscreen::Destroy() {
    if (display_ == nullptr || context_ == nullptr) return;
    EGLDisplay d = static_cast<EGLDisplay>(display_);
    // EGL puts off destroying a context while it is current, so it is unbound first. Another
    // context current on this thread is left alone.
    if (eglGetCurrentContext() == static_cast<EGLContext>(context_)) {
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(d, static_cast<EGLContext>(context_));
    context_ = nullptr;
    // The display is shared by every context on it and stays initialised.
}

void EglOffscreen::CloseDisplay() {
    Destroy();
    if (display_ == nullptr) return;
    // Ends the display for every context on it, not only this one. MakeCurrent then fails until
    // Create has run again.
    eglTerminate(static_cast<EGLDisplay>(display_));
    display_ = nullptr;
}

bool EglOffscreen::MakeCurrent() {
    if (display_ == nullptr || context_ == nullptr) return false;
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

bool EglOffscreen::Create(std::string& error, bool gles) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) {
        error = "EGL has no surfaceless display (is Mesa installed?)";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (eglInitialize(d, &major, &minor) == EGL_FALSE) {
        error = "the surfaceless EGL display does not initialise";
        return false;
    }
    // Kept from here on, so CloseDisplay can terminate the display even when a later step fails.
    display_ = d;
    // The API bound on this thread decides which kind of context eglCreateContext makes, so this
    // comes first.
    if (eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API) == EGL_FALSE) {
        error = gles ? "EGL cannot bind OpenGL ES" : "EGL cannot bind desktop OpenGL";
        return false;
    }
    const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint es[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext c = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, gles ? es : desktop);
    if (c == EGL_NO_CONTEXT) {
        error = gles ? "EGL cannot create an OpenGL ES 3.0 context without a config"
                     : "EGL cannot create an OpenGL 3.3 core context without a config";
        return false;
    }
    context_ = c;
    if (eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c) == EGL_FALSE) {
        error = "the surfaceless context cannot be made current";
        return false;
    }
    return true;
}

// Asks whichever context is current, so this one must be. A null answer reads as "?".
std::string EglOffscreen::RendererName() const {
    if (context_ == nullptr) return {};
    const GLubyte* r = glGetString(GL_RENDERER);
    const GLubyte* v = glGetString(GL_VERSION);
    return std::string(r ? reinterpret_cast<const char*>(r) : "?") + " | " + (v ? reinterpret_cast<const char*>(v) : "?");
}

}  // namespace wobble
