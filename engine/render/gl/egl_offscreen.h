// An OpenGL 3.3 core context with no window and no display, through EGL's
// surfaceless platform (Mesa): screenshots, render tests and benchmarks draw
// into framebuffer objects under it.
#pragma once

#include <string>

namespace wobble {

class EglOffscreen {
public:
    EglOffscreen() = default;
    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    // Creates the context and makes it current; false with a reason otherwise.
    // With gles, an OpenGL ES 3.0 context instead (to check the web build's shaders).
    bool Create(std::string& error, bool gles = false);
    bool valid() const { return context_ != nullptr; }
    bool MakeCurrent();
    // Releases the context (and the driver's memory for it) before the end;
    // nothing may draw after it. The destructor does the same.
    void Destroy();
    // Closes the driver for this display (after Destroy, and after every other
    // context on it is gone): the driver finishes writing the shader code it
    // built to its disk cache, which a process that simply exits can cut
    // short, so the next launch finds all of it.
    void CloseDisplay();
    // The GL implementation's own description ("llvmpipe ...").
    std::string RendererName() const;

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace wobble
