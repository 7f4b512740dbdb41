// Graphic: the drawable part of an overlay element (the base of Image and
// Text): a colour whose alpha is the element's own opacity, and whether the
// element is a press target that catches presses.
#pragma once

#include "engine/core/component.h"
#include "engine/math/rgba.h"

namespace wobble {

class Graphic : public Component {
public:
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
    bool pressTarget = true;

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};

}  // namespace wobble
