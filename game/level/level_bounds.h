// LevelBounds: the space a level is played in, a box (`center`, `size`) in
// this object's space. A jelly whose centre leaves it through its floor, its
// ends or its sides while the level is being played has fallen off the course:
// the level is lost through the game's usual fail path, at once. Above the
// box is open sky (a jump may arc over it). A jelly that goes on falling is
// stopped and hidden `stopDepth` below the floor, so nothing falls, and no
// camera follows, for ever. Every level has one, from the level_bounds prefab.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vec3.h"

namespace wobble {

class LevelBounds : public Component {
public:
    // --- authored ---
    Vec3 center{};                 // local units
    Vec3 size{100.0f, 40.0f, 10.0f};
    float stopDepth = 10.0f;       // units below the floor where a falling jelly is stopped

    // Whether a point (world space) lies inside the box, the open sky above counted in.
    bool Contains(const Vec3& world) const;
    // True once this level was lost by a fall out of the box.
    bool fellOut() const { return fellOut_; }

    void OnPhysicsStep() override;
    // In the editor: the box, so a level's designer sees where a fall ends the level.
    void OnEditorDebugDraw() override;

private:
    bool fellOut_ = false;
};

}  // namespace wobble
