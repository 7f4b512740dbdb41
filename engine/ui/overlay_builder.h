// OverlayBuilder: turns the overlay's elements (images, labels, buttons under
// panel groups) into textured quads in screen pixels, in drawing order
// (hierarchy order: parents under children, earlier siblings under later).
// Opacity multiplies down through panel groups; a button that is not
// interactable draws dimmed. Pictures may be nine-sliced (a border in their
// sidecar file), filled (progress bars) or kept to their aspect. The engine
// makes it the world's OverlaySource: the renderer asks it for the quads and
// never walks the widgets itself.
#pragma once

#include <vector>

#include "engine/render/font.h"
#include "engine/render/overlay_quad.h"
#include "engine/ui/overlay_scaler.h"

namespace wobble {

class GameObject;
class Image;
class Text;

class OverlayBuilder : public OverlaySource {
public:
    void Build(World& world);
    const std::vector<OverlayQuad>& quads() const { return quads_; }
    const std::vector<OverlayQuad>& BuildOverlay(World& world) override {
        Build(world);
        return quads_;
    }

private:
    void Visit(GameObject& o, float alpha);
    void AddImage(const Image& image, float alpha);
    void AddText(const Text& text, float alpha);

    std::vector<OverlayQuad> quads_;
    std::vector<GlyphQuad> glyphs_;
    OverlayOrder order_;  // the top objects in drawing order (presses follow the same)
};

}  // namespace wobble
