// OverlayScaler: on the top element of an overlay, scales the whole overlay so
// that a layout authored for `referenceResolution` fits inside any screen:
// the scale is the smaller of width / reference width and height / reference
// height, and the top element spans the screen in those scaled pixels. On a
// screen of another shape the spare room appears along one axis and the
// anchors spread the layout into it; nothing is ever squeezed. Overlays are
// drawn (and take presses) in order of sortOrder, the higher on top; equal
// orders keep the order of the scene's top objects.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec2.h"

namespace wobble {

class World;
class GameObject;

class OverlayScaler : public Component {
public:
    Vec2 referenceResolution{540.0f, 960.0f};
    int sortOrder = 0;

    // Screen pixels per overlay pixel on a screen of this size (1 for a bad reference).
    float ScaleFor(Vec2 screen) const;

    // The sort order of the overlay a top object holds: that of the first
    // scaler at or below it in hierarchy order (0 without one).
    static int SortOrderOf(const GameObject& top);
};

// The scene's top objects in the order overlays are drawn and pressed: by
// sort order, and in scene order among equals. Keeps its lists between
// calls, so steady play allocates nothing.
class OverlayOrder {
public:
    const std::vector<GameObject*>& Of(const World& world);

private:
    struct Entry {
        int order;
        GameObject* root;
    };
    std::vector<Entry> entries_;
    std::vector<GameObject*> roots_;
};

}  // namespace wobble
