// OverlayBuilder: turns the overlay's elements (images, labels, buttons under
// panel groups) into textured quads in screen pixels, in drawing order
// (hierarchy order: parents under children, earlier siblings under later).
// Opacity multiplies down through panel groups; a button that is not
// interactable draws dimmed. Pictures may be nine-sliced (a border in their
// sidecar file), filled (progress bars) or kept to their aspect.
#pragma once

#include <vector>

#include "engine/math/rgba.h"
#include "engine/render/font.h"
#include "engine/math/vec2.h"
#include "engine/ui/overlay_scaler.h"

namespace wobble {

class World;
class GameObject;
class Texture;
class Image;
class Text;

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

class OverlayBuilder {
public:
    void Build(World& world);
    const std::vector<OverlayQuad>& quads() const { return quads_; }

private:
    void Visit(GameObject& o, float alpha);
    void AddImage(const Image& image, float alpha);
    void AddText(const Text& text, float alpha);

    std::vector<OverlayQuad> quads_;
    std::vector<GlyphQuad> glyphs_;
    OverlayOrder order_;  // the top objects in drawing order (presses follow the same)
};

}  // namespace wobble
