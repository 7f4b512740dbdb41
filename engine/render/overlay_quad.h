// OverlayQuad: one textured quad of the overlay in screen pixels, and
// OverlaySource, through which the UI hands the renderer a frame's quads in
// drawing order. The renderer draws quads and knows no widget; the UI's
// builder (engine/ui/overlay_builder.h) is the world's OverlaySource in a
// running engine, and a world without one draws no overlay.
#pragma once

#include <vector>

#include "engine/math/rgba.h"
#include "engine/math/vec2.h"

namespace wobble {

class World;
class Texture;

enum class OverlayMode : unsigned char { Picture, Text };

struct OverlayQuad {
    Vec2 corners[4];  // screen pixels: bottom left, top left, top right, bottom right
    Vec2 uvMin{0, 0};
    Vec2 uvMax{1, 1};
    const Texture* texture = nullptr;
    Rgba color{1, 1, 1, 1};  // gamma-encoded, alpha included
    OverlayMode mode = OverlayMode::Picture;
    // Text only: screen pixels per atlas pixel, for the edge's softness.
    float scale = 1.0f;
};

class OverlaySource {
public:
    virtual ~OverlaySource() = default;
    // The overlay's quads as the world stands now, in drawing order (first
    // drawn first); valid until the next call.
    virtual const std::vector<OverlayQuad>& BuildOverlay(World& world) = 0;
};

}  // namespace wobble
