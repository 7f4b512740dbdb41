// Build step: bakes a TrueType face into its distance-field atlas and writes
// it as a C++ source file holding the compressed bytes (kBakedFontAtlas), so
// the game loads the atlas instead of making it at every launch.
//   wobble_bake_font assets/fonts/DejaVuSans.ttf build/generated/baked_font.cpp
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/render/font_atlas.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wobble_bake_font FONT.ttf OUT.cpp\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string ttf = ss.str();
    wobble::FontAtlas atlas;
    if (!in || !wobble::BakeFontAtlas(ttf, atlas)) {
        std::fprintf(stderr, "wobble_bake_font: %s is not a usable font\n", argv[1]);
        return 1;
    }
    std::string bytes = wobble::SaveFontAtlas(atlas, wobble::FontSourceHash(ttf));
    int packedSize = 0;
    unsigned char* packed = stbi_zlib_compress(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), &packedSize, 8);
    if (packed == nullptr) {
        std::fprintf(stderr, "wobble_bake_font: compression failed\n");
        return 1;
    }
    std::ostringstream out;
    out << "// Written by wobble_bake_font from " << argv[1] << "; do not edit.\n"
        << "#include \"engine/render/baked_font.h\"\n\nnamespace wobble {\n\n"
        << "const std::size_t kBakedFontAtlasSize = " << packedSize << ";\n"
        << "const unsigned char kBakedFontAtlas[] = {";
    for (int i = 0; i < packedSize; ++i) {
        out << (i % 24 == 0 ? "\n" : "") << static_cast<int>(packed[i]) << ',';
    }
    out << "\n};\n\n}  // namespace wobble\n";
    STBIW_FREE(packed);
    // Written whole, then moved over the old file, so a stopped build leaves no half source.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << out.str();
    f.close();
    if (!f || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "wobble_bake_font: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
