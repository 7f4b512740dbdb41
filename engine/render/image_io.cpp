#include "engine/render/image_io.h"

#include <cstring>
#include <fstream>
#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace wobble {

namespace {

// Swaps rows from both ends inwards; with an odd height the middle row stays put, so 5 rows take 2
// swaps.
void FlipRows(std::vector<std::uint8_t>& px, int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = px.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = px.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

void WriteToStream(void* context, void* data, int size) {
    static_cast<std::ofstream*>(context)->write(static_cast<const char*>(data), size);
}

}  // namespace

bool DecodePng(const std::string& bytes, ImageRgba8& out) {
    // The cap of 2^28 bytes also keeps the cast to int below in range.
    if (bytes.empty() || bytes.size() > (1u << 28)) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
    if (data == nullptr) return false;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        stbi_image_free(data);
        return false;
    }
    // The caller's image is first touched here, so a failed decode leaves it as it was.
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    FlipRows(out.pixels, w, h);
    return true;
}

bool ReadPngFile(const std::string& path, ImageRgba8& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    return DecodePng(ss.str(), out);
}

bool WritePngFile(const std::string& path, const ImageRgba8& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // PNG rows run top to bottom, ours bottom to top. A light compression:
    // a screenshot is written once and the default level spends several
    // times longer for files a few per cent smaller. One row filter for every
    // row (Paeth, what the writer picks for most rows of a drawn frame anyway)
    // instead of trying all five on each: a tenth of a screenshot run's time,
    // for files within a per cent of the size.
    stbi_flip_vertically_on_write(1);
    stbi_write_png_compression_level = 3;
    stbi_write_force_png_filter = 4;
    int ok = stbi_write_png_to_func(&WriteToStream, &out, image.width, image.height, 4, image.pixels.data(), image.width * 4);
    out.flush();
    return ok != 0 && static_cast<bool>(out);
}

}  // namespace wobble
