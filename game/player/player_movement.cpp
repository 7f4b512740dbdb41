// The movements of PlayerController: regular ground movement, tube and sticky
// movement, and the jump. Every force and torque goes to the whole soft body
// in acceleration mode; torques are worked out in degrees and turned into
// radians just before they are added (sticky movement's roll excepted: it is
// tuned without the conversion).
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/capsule_collider.h"
#include "engine/platform/platform.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "game/core/feedback.h"
#include "game/input/input_manager.h"
#include "game/player/player_controller.h"
#include "game/player/sticky_surface.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;
constexpr Vec3 kRollAxis{0.0f, 0.0f, -1.0f};

}  // namespace

void PlayerController::RegularMovement(Vec2 input) {
    SoftBodyActor* body = softbody.get();
    if (body == nullptr) return;
    const float dt = world().time().fixedDeltaTime;
    const float x = input.x;
    const float y = input.y;
    PlayerMovementParams::RegularMovementParams& p = regular;

    // The upright spring fades out with sideways input and is off from |x| = 0.5.
    p.uprightTorque = p.startingUprightTorque + std::fmin(std::fabs(2.0f * x), 1.0f) * (0.0f - p.startingUprightTorque);

    float up = (y - p.upInputPadding) / (1.0f - p.upInputPadding);
    up = std::isnan(up) ? 0.0f : std::fmax(0.0f, up);
    float down = std::isnan(y) ? 0.0f : std::fmin(y, 0.0f);

    // The trigger that level volumes see grows with the stretch.
    if (CapsuleCollider* capsule = capsuleTrigger.get()) capsule->SetHeight(1.0f + 3.0f * std::fmin(up, 1.0f));

    float softness = std::fmin(-down, 1.0f);
    float targetResistance =
        p.deformationLimits.y + softness * (p.deformationLimits.x - p.deformationLimits.y);
    body->deformationResistance = TarvoUtilities::Decay(body->deformationResistance, targetResistance, 8.0f, dt);

    float u = x * p.sidewaysCoeff;
    Vec3 force{u, 0.0f, 0.0f};
    if (isGrounded) force = force - velocity * (p.dragCoeff * velocity.Magnitude());

    // Stretching up turns the body a quarter about the vertical; otherwise it stands square.
    Quat target = up > 0.1f ? Quat::Euler(0.0f, -90.0f, 0.0f) : Quat::Identity();
    Quat turn = TarvoUtilities::ShortestRotation(transform().rotation(), target);
    float radians = 0.0f;
    Vec3 axis{};
    turn.ToAngleAxis(radians, axis);
    float degrees = radians * kRadToDeg;

    body->AddForce(force, ForceMode::Acceleration);

    float roll = u * p.rotationCoeff;
    float spring = p.uprightTorque * degrees * (1.0f + down);
    Vec3 torque = (kRollAxis * roll + axis * spring - angularVelocity * p.angularDragCoeff) * kDegToRad;
    body->AddTorque(torque, ForceMode::Acceleration);

    // The stretch replaces this step's force and torque on the particles it
    // writes: the top is pulled up and the legs pressed down.
    if (up >= 0.01f && isGrounded) {
        SoftBodySolver* s = body->solver();
        if (s == nullptr) return;
        float v = up * p.upStretchCoeff;
        if (stretchGroup >= 0 && stretchGroup < body->groupCount()) {
            int n = static_cast<int>(body->GetGroup(stretchGroup).particles.size());
            for (int k = 0; k < n; ++k) {
                int i = body->GroupSolverIndex(stretchGroup, k);
                if (i >= 0 && i < s->externalForces.size()) s->externalForces[i] = {0.0f, v, 0.0f, 0.0f};
            }
        }
        if (legsGroup >= 0 && legsGroup < body->groupCount()) {
            int n = static_cast<int>(body->GetGroup(legsGroup).particles.size());
            for (int k = 0; k < n; ++k) {
                int i = body->GroupSolverIndex(legsGroup, k);
                if (i >= 0 && i < s->externalForces.size()) s->externalForces[i] = {0.0f, -v, 0.0f, 0.0f};
            }
        }
    }
}

void PlayerController::TubeMovement(Vec2 input) {
    SoftBodyActor* body = softbody.get();
    if (body == nullptr) return;
    body->deformationResistance = tube.deformation;
    Vec3 force = Vec3{input.x * tube.inputCoeff, input.y * tube.inputCoeff, 0.0f} -
                 velocity * (tube.dragCoeff * velocity.Magnitude());
    body->AddForce(force, ForceMode::Acceleration);
    Vec3 torque = kRollAxis * (tube.rotationCoeff * input.x * tube.inputCoeff) * kDegToRad;
    body->AddTorque(torque, ForceMode::Acceleration);
}

void PlayerController::StickyMovement(Vec2 input) {
    StickySurface* surface = targetSurface.get();
    if (surface == nullptr) {
        ExitFromStickyMovement();
        return;
    }
    SoftBodyActor* body = softbody.get();
    if (body == nullptr) return;
    InputManager* inputManager = InputManager::instance.get();
    bool holding = inputManager != nullptr && inputManager->touchState == TouchState::Continue;
    if (SoftBodySolver* s = body->solver()) s->gravity = holding ? Vec3{} : kGravity;
    body->deformationResistance = sticky.deformation;

    Vec3 n = surface->transform().up();
    float press = holding ? surface->stickForce : 0.0f;
    Vec3 v{input.x, input.y, 0.0f};
    float nn = Vec3::Dot(n, n);
    Vec3 along = nn < mathf::kEpsilon ? v : v - n * (Vec3::Dot(v, n) / nn);

    Vec3 force = along * sticky.inputCoeff - n * press - velocity * (sticky.dragCoeff * velocity.Magnitude());
    body->AddForce(force, ForceMode::Acceleration);
    Vec3 torque = kRollAxis * (sticky.rotationCoeff * along.x * sticky.inputCoeff);
    body->AddTorque(torque, ForceMode::Acceleration);
}

void PlayerController::JumpToTarget(Transform& target) {
    Feedback::Haptic(world(), HapticPulse::Medium);
    StartRoutine(JumpRoutine(&target));
}

Routine PlayerController::JumpRoutine(Transform* targetPoint) {
    // Take-off. Everything the flight needs is read now: a target that moves
    // later does not bend the arc.
    if (targetSurface) ExitFromStickyMovement();
    Ref<SoftBodySolver> solverRef = solver();
    if (!solverRef) co_return;
    solverRef->gravity = Vec3{};
    const float oldDamping = solverRef->damping;
    solverRef->damping = kJumpDamping;
    controlType = ControlType::None;

    Ref<GameObject> solverObject = &solverRef->gameObject();
    const Vec3 startPos = transform().position();
    const Vec3 endPos = targetPoint->position();
    const Vec3 solverOffset = solverRef->transform().position() - startPos;
    float currentDuration = 0.0f;
    const float duration = kJumpDuration;

    // One move per physics step; the body keeps wobbling inside the moving solver space.
    do {
        if (!solverObject) co_return;
        solverObject->transform().SetPosition(
            TarvoUtilities::ParabolicLerp(startPos, endPos, kJumpHeight, currentDuration / duration) + solverOffset);
        currentDuration += world().time().fixedDeltaTime;
        co_await NextPhysicsStep();
    } while (currentDuration < duration);

    controlType = ControlType::Regular;
    if (SoftBodySolver* s = solverRef.get()) {
        s->damping = oldDamping;
        s->gravity = kGravity;
    }
}

}  // namespace wobble
