// Image: an overlay picture or plain colour. With a fill method the picture is
// drawn only up to fillAmount (0..1), from the left or from the bottom, as a
// progress bar made of the picture itself.
#pragma once

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace wobble {

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2 };

class Image : public Graphic {
public:
    SpriteHandle sprite;  // empty: a rectangle of `color`
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    bool preserveAspect = false;  // fit the picture inside the rectangle, keeping its shape
};

}  // namespace wobble
