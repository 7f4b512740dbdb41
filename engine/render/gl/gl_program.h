// Compiling the renderer's programs: one shader file holds both stages
// (see assets/shaders/README.md). Shared by the renderer and its passes.
#pragma once

#include <string>

namespace wobble::gl {

// Compiles both stages of `source` under the build's #version prelude and
// links them; 0 with `error` naming the file when either step fails.
unsigned CompileAndLink(const std::string& name, const std::string& source, std::string& error);

}  // namespace wobble::gl
