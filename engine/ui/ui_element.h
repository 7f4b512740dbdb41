// UiElement: a rectangle on the screen overlay, measured in pixels (x right,
// y up, origin bottom left). Its anchors pick a point or span of the parent's
// rectangle (the screen for a top element) as fractions; anchoredPosition is
// the pivot's offset from that anchor point and sizeDelta the size (or, where
// the anchors span, the growth beyond the span). The Transform carries the
// element's pivot position, rotation and scale: code moves elements through
// the Transform (world position = screen pixels), and a change of screen size
// keeps each element's offset from its anchor. An OverlayScaler on the top
// element scales a layout authored for one screen to fit any other.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace wobble {

class UiElement : public Component {
public:
    // --- authored, in pixels and fractions ---
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{};      // read at the first layout; see CurrentAnchoredPosition
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 pivot{0.5f, 0.5f};

    // Lays out this element and every element below it that has not been laid
    // out yet, before any of their own create steps run.
    void OnCreate() override;

    // Size in pixels (before the Transform's scale), once laid out.
    Vec2 size() const { return size_; }
    // The rectangle in the element's own space, whose origin is the pivot.
    Vec2 rectMin() const { return {-pivot.x * size_.x, -pivot.y * size_.y}; }
    Vec2 rectMax() const { return {(1.0f - pivot.x) * size_.x, (1.0f - pivot.y) * size_.y}; }

    // The pivot's offset from its anchor point as it is now (code may have
    // moved the element since the layout); screen pixels for a top element.
    Vec2 CurrentAnchoredPosition() const;
    void SetAnchoredPosition(Vec2 offset);

    // Screen pixels: is the point inside the (rotated, scaled) rectangle?
    bool ContainsScreenPoint(Vec2 screen) const;
    // Corners in screen pixels: bottom left, top left, top right, bottom right.
    void GetScreenCorners(Vec3 out[4]) const;

    bool laidOut() const { return laidOut_; }

    // Lays out the subtree under `root` for a screen of the given size. A first
    // layout places elements from their authored values; later ones keep each
    // element's current offset from its anchor and refresh spanning sizes.
    static void LayoutTree(GameObject& root, Vec2 screenSize);
    // Forgets the layout of this element so the next one starts from the authored values.
    void ResetLayout() { laidOut_ = false; }
    // The screen size that layouts use: the platform's, or 540 x 960 with none.
    static Vec2 ScreenSizeOf(const World& world);

private:
    void LayoutSelf(Vec2 screenSize);

    Vec2 size_{100.0f, 100.0f};
    Vec2 anchorRef_{};  // anchor point in the parent's space (screen pixels for a top element)
    bool laidOut_ = false;
};

}  // namespace wobble
