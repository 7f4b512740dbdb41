// SpriteInfo: one unlockable of the success screen, its picture and its price.
#pragma once

#include "engine/ui/sprite.h"

namespace wobble {

struct SpriteInfo {
    using AuthoredRecord = void;
    SpriteHandle sprite;
    int cost = 0;
};

}  // namespace wobble
