// PNG in and out for the renderer: decoding sprites (stb_image) and writing
// screenshots (stb_image_write). Pixels are RGBA8, rows bottom to top, the
// way the drawing code and GL read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wobble {

struct ImageRgba8 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4, row 0 at the bottom
};

bool DecodePng(const std::string& bytes, ImageRgba8& out);
bool ReadPngFile(const std::string& path, ImageRgba8& out);
bool WritePngFile(const std::string& path, const ImageRgba8& image);

}  // namespace wobble
