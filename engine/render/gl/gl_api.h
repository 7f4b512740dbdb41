// The GL entry points the renderer uses: OpenGL 3.3 core on the desktop
// (through the system's dispatch library), OpenGL ES 3.0 / WebGL 2 on the web
// build (WOBBLE_GLES). Only files in this folder include it.
#pragma once

#if defined(WOBBLE_GLES)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif

namespace wobble::gl {

// The lines that open every shader stage, before the stage's define: the
// same sources compile as GLSL 3.30 core and as GLSL ES 3.00.
inline const char* PreludeFor(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n"
                : "#version 330 core\n";
}

inline const char* VersionPrelude() {
#if defined(WOBBLE_GLES)
    return PreludeFor(true);
#else
    return PreludeFor(false);
#endif
}

}  // namespace wobble::gl
