// What the GL driver is, as far as the renderer's choices go: whether its
// renderer string names a rasterizer that runs on the processor, where every
// multisample costs processor time and a larger shader build at launch.
//   if (gl::IsSoftwareRasterizer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) ...
#pragma once

namespace wobble::gl {

// True for the CPU rasterizers of the usual desktop GL stacks; false for a
// null or empty name (nothing known: keep the GPU choices).
bool IsSoftwareRasterizer(const char* rendererName);

}  // namespace wobble::gl
