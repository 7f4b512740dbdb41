/*
 * Registers the fields and fill method names of a picture element for level data; the colour and
 * press flag inherited from Graphic are listed here too.
 */
#include "engine/ui/image.h"

#include "engine/core/fields/component_registry.h"

namespace wobble {

WOBBLE_ENUM(FillMethod, {"None", 0}, {"Horizontal", 1}, {"Vertical", 2});

WOBBLE_COMPONENT(Image) {
    t.Field("color", &Image::color);
    t.Field("pressTarget", &Image::pressTarget);
    t.Field("sprite", &Image::sprite);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("preserveAspect", &Image::preserveAspect);
}

}  // namespace wobble
