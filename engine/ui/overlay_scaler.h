// OverlayScaler: on the top element of an overlay, scales the whole overlay so
// that a layout authored for `referenceResolution` fits inside any screen:
// the scale is the smaller of width / reference width and height / reference
// height, and the top element spans the screen in those scaled pixels. On a
// screen of another shape the spare room appears along one axis and the
// anchors spread the layout into it; nothing is ever squeezed.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vec2.h"

namespace wobble {

class OverlayScaler : public Component {
public:
    Vec2 referenceResolution{540.0f, 960.0f};

    // Screen pixels per overlay pixel on a screen of this size (1 for a bad reference).
    float ScaleFor(Vec2 screen) const;
};

}  // namespace wobble
