/*
 * Lowercases the renderer string and searches it for known software rasterizer names, so a match
 * may sit anywhere in the string and in any letter case.
 */
#include "engine/render/gl/gl_driver_info.h"

#include <cctype>
#include <string>

namespace wobble::gl {

bool IsSoftwareRasterizer(const char* rendererName) {
    if (rendererName == nullptr) return false;
    std::string name(rendererName);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer"}) {
        if (name.find(cpu) != std::string::npos) return true;
    }
    return false;
}

}  // namespace wobble::gl
