// Pieces the renderer and its passes share: compiling a program (one shader
// file holds both stages, see assets/shaders/README.md) and the vertex arrays
// of streams refilled every frame.
#pragma once

#include <string>

namespace wobble::gl {

// Compiles both stages of `source` under the build's #version prelude and
// links them; 0 with `error` naming the file when either step fails.
unsigned CompileAndLink(const std::string& name, const std::string& source, std::string& error);

// A vertex array over one vertex and one index buffer refilled every frame;
// `sizes` gives the float count of attributes 0..3, packed in that order.
void MakeStreamingVao(unsigned& vao, unsigned& vbo, unsigned& ibo, const int (&sizes)[4]);

}  // namespace wobble::gl
