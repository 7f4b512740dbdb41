// The bundled face's atlas as the build baked it (app/tools/bake_font.cpp):
// zlib-compressed SaveFontAtlas bytes, defined in a source file the build
// writes. The size is 0 when the build made no atlas; Font then bakes the
// face itself.
#pragma once

#include <cstddef>

namespace wobble {

extern const unsigned char kBakedFontAtlas[];
extern const std::size_t kBakedFontAtlasSize;

}  // namespace wobble
