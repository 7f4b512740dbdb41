// PanelGroup: the opacity and press gate of an overlay element and all of its
// children. Opacities multiply down the tree; a group that does not receive
// presses makes every press target below it transparent to presses.
#pragma once

#include "engine/core/component.h"

namespace wobble {

class GameObject;

class PanelGroup : public Component {
public:
    float alpha = 1.0f;            // 0..1, applies to this element and its children
    bool receivesPresses = true;

    // The product of the alphas of every group on the object and its ancestors.
    static float EffectiveAlpha(const GameObject& object);
    // False when a group on the object or an ancestor does not receive presses.
    static bool PressesAllowed(const GameObject& object);
};

}  // namespace wobble
