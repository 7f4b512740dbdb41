#include "engine/render/gl/egl_offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/render/gl/gl_api.h"

namespace wobble {

EglOffscreen::~EglOffscreen() {
    if (display_ != nullptr) {
        EGLDisplay d = static_cast<EGLDisplay>(display_);
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != nullptr) eglDestroyContext(d, static_cast<EGLContext>(context_));
        eglTerminate(d);
    }
}

bool EglOffscreen::Create(std::string& error) {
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
    display_ = d;
    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE) {
        error = "EGL cannot bind desktop OpenGL";
        return false;
    }
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext c = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
    if (c == EGL_NO_CONTEXT) {
        error = "EGL cannot create an OpenGL 3.3 core context without a config";
        return false;
    }
    context_ = c;
    if (eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c) == EGL_FALSE) {
        error = "the surfaceless context cannot be made current";
        return false;
    }
    return true;
}

std::string EglOffscreen::RendererName() const {
    if (context_ == nullptr) return {};
    const GLubyte* r = glGetString(GL_RENDERER);
    const GLubyte* v = glGetString(GL_VERSION);
    return std::string(r ? reinterpret_cast<const char*>(r) : "?") + " | " + (v ? reinterpret_cast<const char*>(v) : "?");
}

}  // namespace wobble
