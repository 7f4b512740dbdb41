// Texture: an RGBA8 picture the renderer samples (material textures, overlay
// sprites, the font atlas). Named textures are PNG files under
// assets/images/, decoded on first use; an optional NAME.json beside the PNG
// gives a sprite's nine-slice border in pixels and how it wraps:
// {"border": [left, bottom, right, top], "wrap": "repeat"}.
// Textures are assets: they live until the program ends (the pixels of a
// picture read from a file only while something needs them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/fields/field_traits.h"
#include "engine/render/image_io.h"

namespace wobble {

class Texture {
public:
    enum class Filter { Linear, Nearest };
    enum class Wrap { Clamp, Repeat };

    const std::string& name() const { return name_; }
    int width() const;
    int height() const;
    // RGBA8, row 0 at the bottom; one byte a pixel for a single-channel
    // texture. A picture whose pixels were let go reads its file again here.
    const std::vector<std::uint8_t>& pixels() const;
    // Lets the pixels of a picture read from its file go, keeping its size,
    // border and wrap: the renderer does once its own copy is made, and the
    // probe of a picture a level names but may never draw (the skins not
    // picked). Pixels made or set in code stay.
    void ReleasePixels() const;
    // Nine-slice insets in pixels: left, bottom, right, top (all 0: a plain picture).
    const float* border() const;
    bool HasBorder() const;

    bool srgb = true;  // colour data (decoded to linear when sampled), not masks or distances
    bool singleChannel = false;  // one byte a pixel, sampled as red (the font atlas); set before the pixels are made
    Filter filter = Filter::Linear;
    // Read from the sidecar ("wrap": "repeat") when the picture is first used.
    mutable Wrap wrap = Wrap::Clamp;

    // Changes to the pixels bump the version so the GPU copy is refreshed.
    std::uint64_t uid() const { return uid_; }
    std::uint32_t version() const { return version_; }
    void SetPixels(ImageRgba8 image);

    // The plain white texture that stands in for "no texture".
    static const Texture* White();
    // The texture named NAME (assets/images/NAME.png), created on first ask;
    // null for a name that is not a plain relative path.
    static const Texture* Find(const std::string& name);
    // A texture made in code, owned by the texture store.
    static Texture* Create(const std::string& name, ImageRgba8 image);
    // Reads and decodes the picture NAME (assets/images/NAME.png) now, once;
    // drawing uses what was read. False with `why` ("assets/images/ui/x.png
    // is missing") when it cannot be drawn: no such file, or not a PNG that
    // decodes. With no asset folder set nothing is read and every name passes.
    // The loader asks this of every picture a level names.
    static bool Probe(const std::string& name, std::string& why);

private:
    Texture();
    // Reads the file the first time; `tell`: log a file that cannot be used.
    void EnsureLoaded(bool tell = true) const;

    std::string name_;
    std::string file_;  // relative to the asset folder; empty for made-in-code textures
    mutable bool loaded_ = false;
    mutable std::string problem_;  // why the file could not be used, once loaded; empty when it could
    mutable ImageRgba8 image_;
    mutable bool released_ = false;  // image_ keeps the size; its pixels are read again when asked
    mutable bool fromFile_ = false;  // the pixels are the file's (not made or set in code)
    mutable float border_[4] = {0, 0, 0, 0};
    std::uint64_t uid_;
    std::uint32_t version_ = 1;
};

// A texture field: its name under assets/images/ (without ".png"), or none.
template <>
struct FieldTraits<const Texture*> {
    static const FieldType& Type();
};

}  // namespace wobble
