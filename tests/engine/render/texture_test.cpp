// A picture's pixels let go after the probe or the upload and read again when
// drawing asks: the same pixels, size, border and wrap; pixels made or set in
// code are never let go; a file gone meanwhile draws white at the same size.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/asset_paths.h"
#include "engine/render/image_io.h"
#include "engine/render/texture.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// A 3x2 picture whose every byte differs, so a wrong or flipped read shows.
ImageRgba8 Striped() {
    ImageRgba8 img;
    img.width = 3;
    img.height = 2;
    for (int i = 0; i < 3 * 2 * 4; ++i) img.pixels.push_back(static_cast<std::uint8_t>(10 + i * 7));
    return img;
}

class TexturePixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = AssetRoot();
        SetAssetRoot(assets.path());
    }
    void TearDown() override { SetAssetRoot(saved); }
    // A picture under a name no other test uses (the texture store lives for the whole run).
    std::string Picture(const std::string& name, const ImageRgba8& img, const std::string& sidecar = {}) {
        const std::string full = "texture_test/" + name;
        std::filesystem::create_directories(assets.File("images/texture_test"));
        EXPECT_TRUE(WritePngFile(assets.File("images/" + full + ".png"), img));
        if (!sidecar.empty()) assets.Write("images/" + full + ".json", sidecar);
        return full;
    }
    testing::TempDir assets;
    std::string saved;
};

TEST_F(TexturePixelsTest, ProbedPictureReadsTheSamePixelsAgainWhenDrawn) {
    const std::string name = Picture("probed", Striped(), R"({"border": [1, 0, 1, 0], "wrap": "repeat"})");
    std::string why;
    ASSERT_TRUE(Texture::Probe(name, why)) << why;
    const Texture* t = Texture::Find(name);
    // What the overlay asks every frame is kept without the pixels.
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    EXPECT_TRUE(t->HasBorder());
    EXPECT_EQ(t->wrap, Texture::Wrap::Repeat);
    const std::uint32_t version = t->version();
    EXPECT_EQ(t->pixels(), Striped().pixels);
    // Let go again (as after an upload) and read once more: the same, and no new version to upload.
    t->ReleasePixels();
    EXPECT_EQ(t->pixels(), Striped().pixels);
    EXPECT_EQ(t->version(), version);
}

TEST_F(TexturePixelsTest, PixelsMadeOrSetInCodeStay) {
    Texture* made = Texture::Create("texture_test made", Striped());
    made->ReleasePixels();
    EXPECT_EQ(made->pixels(), Striped().pixels);

    // A picture from a file whose pixels code replaced: the file no longer holds them.
    const std::string name = Picture("replaced", Striped());
    Texture* fromFile = const_cast<Texture*>(Texture::Find(name));
    ImageRgba8 solid;
    solid.width = solid.height = 1;
    solid.pixels = {1, 2, 3, 4};
    fromFile->SetPixels(solid);
    fromFile->ReleasePixels();
    EXPECT_EQ(fromFile->pixels(), solid.pixels);
}

TEST_F(TexturePixelsTest, PictureGoneBeforeItIsDrawnDrawsWhiteAtItsSize) {
    const std::string name = Picture("gone", Striped());
    std::string why;
    ASSERT_TRUE(Texture::Probe(name, why)) << why;
    std::filesystem::remove(assets.File("images/" + name + ".png"));
    const Texture* t = Texture::Find(name);
    EXPECT_EQ(t->pixels(), std::vector<std::uint8_t>(3 * 2 * 4, 255));
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
}

}  // namespace
}  // namespace wobble
