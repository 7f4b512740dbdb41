#include "game/player/player_controller.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/capsule_collider.h"
#include "engine/platform/platform.h"
#include "engine/render/debug_draw.h"
#include "engine/render/particle_effect.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_contact.h"
#include "engine/softbody/softbody_solver.h"
#include "game/core/feedback.h"
#include "game/core/game_manager.h"
#include "game/input/input_manager.h"
#include "game/input/joystick_manager.h"
#include "game/player/sticky_surface.h"
#include "game/util/tarvo_extensions.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {

WOBBLE_ENUM(ControlType, {"Regular", 0}, {"Tube", 1}, {"Sticky", 2}, {"None", 3});

WOBBLE_COMPONENT(PlayerController) {
    t.Requires<GameManager>();
    t.Requires<JoystickManager>();
    t.Requires<InputManager>();
    t.Field("health", &PlayerController::health);
    t.Field("controlType", &PlayerController::controlType);
    t.Field("regular", &PlayerController::regular);
    t.Field("tube", &PlayerController::tube);
    t.Field("sticky", &PlayerController::sticky);
    t.Field("capsuleTrigger", &PlayerController::capsuleTrigger);
    t.Field("damageEffect", &PlayerController::damageEffect);
    t.Field("skins", &PlayerController::skins);
}

SoftBodySolver* PlayerController::solver() const {
    SoftBodyActor* actor = softbody.get();
    return actor != nullptr ? actor->solver() : nullptr;
}

void PlayerController::OnCreate() {
    MonoSingleton<PlayerController>::OnCreate();
    // A stray stops here, with no soft body and no stored pose; OnStart and OnPhysicsStep make the
    // same test before they touch either.
    if (IsStray()) return;
    softbody = GetComponent<SoftBodyActor>();
    // The authored spring is the base every regular step scales down from.
    regular.startingUprightTorque = regular.uprightTorque;
    lastPos = transform().localPosition();
    lastRot = transform().rotation();
}

void PlayerController::OnStart() {
    if (IsStray()) return;
    if (SoftBodySolver* s = solver()) {
        s->CollisionEvent.Subscribe(this, &PlayerController::OnSoftbodyCollision);
        // Kept apart from solver(), so OnDestroy unsubscribes from the very solver used here
        // without going through the soft body.
        subscribedSolver_ = s;
    }
    // The body is authored with its stretching top as group 0 and its legs as group 1.
    if (softbody) {
        // -1 stands for a group that this body does not have.
        stretchGroup = softbody->groupCount() > 0 ? 0 : -1;
        legsGroup = softbody->groupCount() > 1 ? 1 : -1;
    }
    SetSkin(0);
}

void PlayerController::OnDestroy() {
    // Normally the solver goes with the player (it is the parent); should the
    // player go alone, the solver must not call into it afterwards.
    if (SoftBodySolver* s = subscribedSolver_.get()) s->CollisionEvent.Unsubscribe(this, &PlayerController::OnSoftbodyCollision);
    subscribedSolver_.reset();
}

Vec2 PlayerController::ReadInput() const {
    JoystickManager* joystick = JoystickManager::instance.get();
    return joystick != nullptr ? joystick->screenDelta : Vec2{};
}

void PlayerController::OnPhysicsStep() {
    if (IsStray()) return;
    const float dt = world().time().fixedDeltaTime;
    Vec2 input = ReadInput();

    Transform& tr = transform();
    Vec3 pos = tr.localPosition();
    Quat rot = tr.rotation();
    velocity = (pos - lastPos) / dt;

    Quat turn = TarvoUtilities::ShortestRotation(lastRot, rot);
    float radians = 0.0f;
    Vec3 axis{};
    turn.ToAngleAxis(radians, axis);
    float degrees = radians * mathf::kRad2Deg;
    // The turn since the last step is already about a world axis, and that is
    // the spin the angular drag of regular movement works against. Turned once
    // more by the body's rotation it stops being the spin as soon as the body
    // has turned in depth (the stretch's quarter turn, a tumble): a roll about
    // z then reads as one about x, or reversed once the body has turned over,
    // and the drag spins the roll up until the jelly flattens out like a disc.
    angularVelocity = axis * degrees / dt;

    switch (controlType) {
        case ControlType::Sticky:
            StickyMovement(input);
            break;
        case ControlType::Tube:
            TubeMovement(input);
            break;
        case ControlType::Regular:
            RegularMovement(input);
            break;
        case ControlType::None:
            break;
    }

    isGrounded = false;
    lastPos = tr.localPosition();
    lastRot = tr.rotation();
}

void PlayerController::SetSkin(int index) {
    for (std::size_t i = 0; i < skins.size(); ++i) {
        // An index outside the list matches no entry and switches every skin off.
        if (GameObject* stage = skins[i].get()) stage->SetActive(static_cast<int>(i) == index);
    }
}

void PlayerController::TakeDamage(Vec3 damageOrigin, float force) {
    GameManager* gm = GameManager::instance.get();
    if (gm == nullptr || !gm->isLevelActive) return;
    Feedback::Haptic(world(), HapticPulse::Heavy);

    Vec3 p = transform().position();
    // The push is level and does not depend on distance: from an origin at (1, 0, 0) to a player
    // at (4, 2, 4) the offset is (3, 0, 4), the direction (0.6, 0, 0.8).
    Vec3 direction = Vec3{p.x - damageOrigin.x, 0.0f, p.z - damageOrigin.z}.Normalized();
    if (softbody) softbody->AddForce(direction * force, ForceMode::Acceleration);
    if (damageEffect) damageEffect->Play(true);

    health -= 1;
    // Listeners get the new health, zero included, before the skin changes and before the game is
    // ended.
    DamagedEvent.Raise(health);
    if (health <= 0) {
        // The last skin is the one for death, whatever skinIndex has reached. With an empty list
        // the index is -1 and SetSkin does nothing.
        SetSkin(static_cast<int>(skins.size()) - 1);
        // None makes OnSoftbodyCollision return early, so solver contacts cannot choose a mode
        // after this.
        controlType = ControlType::None;
        gm->EndGame(false);
    } else {
        skinIndex += 1;
        SetSkin(skinIndex);
    }
}

void PlayerController::OnTriggerEnter(Collider& other) {
    if (!other.isTrigger) return;
    StickySurface* surface = nullptr;
    if (!TarvoExtensions::TryGetRigidbodyComponent(other, surface)) return;
    // The latest surface wins. When the player passes from one surface to an overlapping second,
    // the exit from the first no longer matches targetSurface and OnTriggerExit ignores it.
    targetSurface = surface;
    controlType = ControlType::Sticky;
    Feedback::Haptic(world(), HapticPulse::Medium);
    // The body rides along with the surface: its particles live in the solver's space.
    if (SoftBodySolver* s = solver()) s->transform().SetParent(&surface->transform(), true);
}

void PlayerController::OnTriggerExit(Collider& other) {
    if (!other.isTrigger) return;
    StickySurface* surface = nullptr;
    if (!TarvoExtensions::TryGetRigidbodyComponent(other, surface)) return;
    if (targetSurface.get() != surface) return;
    ExitFromStickyMovement();
}

void PlayerController::ExitFromStickyMovement() {
    controlType = ControlType::Regular;
    targetSurface.reset();
    if (SoftBodySolver* s = solver()) {
        // Gravity goes back to kGravity whatever it was during the hold, and the solver is
        // detached so the surface no longer carries the body.
        s->gravity = kGravity;
        s->transform().SetParent(nullptr, true);
    }
}

void PlayerController::OnSoftbodyCollision(SoftBodySolver& s, const SoftBodyContactReport& args) {
    // Without this test, touching the surface that holds the player would set Regular below and
    // end the hold.
    if (controlType == ControlType::Sticky || controlType == ControlType::None) return;
    // Each report is judged afresh: if no contact in it is close enough, the player ends up
    // Regular and not grounded.
    isGrounded = false;
    controlType = ControlType::Regular;
    for (const SoftBodyContact& contact : args) {
        // Negative distances pass as well. The negated form also skips a NaN distance, which a
        // plain >= test would let through.
        if (!(contact.distance < 0.001f)) continue;
        Collider* collider = s.ColliderOf(contact);
        if (collider == nullptr) continue;
        // A tube wins over ground wherever it stands in the report. With ground first and the tube
        // second, isGrounded stays true; with the tube first, the loop ends while it is still
        // false.
        if (collider->gameObject().layer == kTubeLayer) {
            controlType = ControlType::Tube;
            break;
        }
        isGrounded = true;
    }
}

void PlayerController::OnEditorDebugDraw() {
    DebugDraw* dd = world().Get<DebugDraw>();
    // Before the first frame the game is not running yet and velocity means nothing.
    if (dd == nullptr || world().time().frameCount == 0) return;
    dd->SetColor({1, 0, 0, 1});
    dd->DrawLine(transform().position(), transform().position() + velocity);
}

}  // namespace wobble
