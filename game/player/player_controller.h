// PlayerController: the jelly the player steers. Once per physics step it
// measures how the soft body moved, reads the joystick's stick vector and runs
// the movement of its control mode (regular, tube, sticky or none). Contact
// reports of the soft body's solver switch between regular and tube, sticky
// surfaces switch through trigger volumes, jump pads call JumpToTarget, and
// traps call TakeDamage. Lives on the player object, a child of its solver.
//
//   PlayerController::instance->TakeDamage(trapPosition, pushBackForce);
//   PlayerController::instance->JumpToTarget(target->transform());
//   PlayerController::instance->softbody->AddForce(lift, ForceMode::Acceleration);
#pragma once

#include <vector>

#include "engine/core/event_list.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/quat.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "game/base/mono_singleton.h"
#include "game/player/control_type.h"
#include "game/player/player_movement_params.h"

namespace wobble {

class CapsuleCollider;
class Collider;
class GameObject;
class ParticleEffect;
class SoftBodyActor;
class SoftBodySolver;
class StickySurface;
class Transform;
struct SoftBodyContactReport;

class PlayerController : public MonoSingleton<PlayerController> {
public:
    // Colliders on this layer are tubes: touching one switches to tube movement.
    static constexpr int kTubeLayer = 17;
    // The solver's gravity whenever the player hands it back, units/s^2.
    static constexpr Vec3 kGravity{0.0f, -9.81f, 0.0f};
    static constexpr float kJumpDuration = 1.5f;  // seconds of flight
    static constexpr float kJumpHeight = 7.0f;    // the arc peaks at half of this above the line
    static constexpr float kJumpDamping = 0.75f;  // solver damping during the flight

    // --- authored ---
    int health = 0;
    ControlType controlType = ControlType::Regular;
    PlayerMovementParams::RegularMovementParams regular;
    PlayerMovementParams::TubeMovementParams tube;
    PlayerMovementParams::StickyMovementParams sticky;
    Ref<CapsuleCollider> capsuleTrigger;
    Ref<ParticleEffect> damageEffect;
    std::vector<Ref<GameObject>> skins;  // appearance stages; the last one is shown on death

    // --- run time ---
    bool isGrounded = false;   // the latest contact report touched ordinary ground
    int skinIndex = 0;
    Vec3 velocity{};           // units per second, in the solver's space
    Vec3 angularVelocity{};    // degrees per second
    Vec3 lastPos{};            // local position at the end of the previous physics step
    Quat lastRot{};            // world rotation at the end of the previous physics step
    Ref<StickySurface> targetSurface;
    Ref<SoftBodyActor> softbody;
    int stretchGroup = -1;     // particle group index of the stretching top (0), -1 when absent
    int legsGroup = -1;        // particle group index of the legs (1), -1 when absent
    // Raised by every hit that counted, with the health left (0 or less: the last one).
    EventList<int> DamagedEvent;

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDestroy() override;
    // Editor, while the game runs: a red line along `velocity` (one second's travel).
    void OnEditorDebugDraw() override;

    // A hit from a trap: ignored unless a level is active; otherwise pushes the
    // body horizontally away from damageOrigin with `force`, costs one health
    // and fails the level at zero.
    void TakeDamage(Vec3 damageOrigin, float force);
    // Throws the body along a parabola to the target's position (read now).
    void JumpToTarget(Transform& target);

    // The solver that simulates the body, or null.
    SoftBodySolver* solver() const;

private:
    void SetSkin(int index);
    void RegularMovement(Vec2 input);
    void TubeMovement(Vec2 input);
    void StickyMovement(Vec2 input);
    void ExitFromStickyMovement();
    Routine JumpRoutine(Transform* targetPoint);
    void OnSoftbodyCollision(SoftBodySolver& solver, const SoftBodyContactReport& args);
    // The stick vector of the joystick, zero without one.
    Vec2 ReadInput() const;

    Ref<SoftBodySolver> subscribedSolver_;  // whose contact report OnSoftbodyCollision hears
};

}  // namespace wobble
