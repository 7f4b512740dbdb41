// Small components that only the test scenes (data/scenes/tests/) carry, to
// exercise the game's machinery by hand: an object moved by the joystick or by
// raw touch deltas, the live touch record printed on screen, gold paid and
// spent in a loop, a platform sliding back and forth, and every debug aid
// drawn at once. Every authored value comes from the test scene.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vec3.h"
#include "game/input/touch_data.h"
#include "game/util/tarvo_gizmos.h"

namespace wobble {

class Text;
class ResourceController;

// Moves its object with the joystick, camera-relative, inside x, z in [-3, 3].
class JoystickExampleController : public Component {
public:
    static constexpr float kBound = 3.0f;
    float speed = 0.0f;  // units per second at full stick
    void OnUpdate() override;
};

// Turns and drives its object by the finger's offset from where it pressed:
// screen x drives world x, screen y world z; inside x, z in [-4, 4].
class SimpleController : public Component {
public:
    static constexpr float kBound = 4.0f;
    // A finger this far from its press (normalised screen units) is full input.
    static constexpr float kFullDelta = 0.1f;
    float movementSpeed = 0.0f;
    float rotationSpeed = 0.0f;
    Vec3 targetInput{};
    Vec3 smoothInput{};
    void OnStart() override;
    void OnLateUpdate() override;
    void OnTouchContinue(TouchData data);
    void OnTouchEnd(TouchData data);
};

// Prints the level state and the live touch record on its label.
class InputTestInfoCanvas : public Component {
public:
    Ref<Text> infoText;
    void OnStart() override;
    void PrintData(TouchData data);
    // The text PrintData shows for a record, given the managers' state.
    static std::string Describe(bool isLevelActive, TouchState state, const Vec3& fingerScreenPos, const TouchData& data);
};

// Pays 5 gold at its position, waits a second, spends 5 towards `spendTarget`,
// waits a second, for ever.
class ResourceExampleController : public Component {
public:
    static constexpr int kAmount = 5;
    Ref<GameObject> spendTarget;
    ResourceController* goldResource = nullptr;
    void OnStart() override;
    void OnSpendComplete(GameObject* target);

private:
    Routine PayAndSpendRoutine();
};

// Slides its object 10 units along world x and back, 3 s each way, for ever.
class PlatformMovementTester : public Component {
public:
    void OnStart() override;
};

// Draws every kind of debug aid around its object and its first two children.
class GizmoTester : public Component {
public:
    float height = 0.0f;
    GizmoMesh gizmoMesh = GizmoMesh::Arrow;
    int resolution = 0;
    float radius = 0.0f;
    void OnEditorDebugDraw() override;
};

}  // namespace wobble
