/*
 * Defines the hand-driven components of the test scenes and registers the members that scene data
 * may fill. The movers turn input into a clamped position: one polls the joystick on each update,
 * the other stores what touch events bring and applies it in the late update. The touch readout
 * rebuilds its text whenever a touch event arrives. The gold loop runs as a coroutine and the
 * platform as a tween, so both need only OnStart to set them going. Managers and systems are
 * looked up and null-checked, and a component that finds its own missing does nothing.
 */
#include "game/testtools/test_scene_components.h"

#include <cmath>
#include <cstdio>

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/debug_draw.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/text.h"
#include "game/core/game_manager.h"
#include "game/input/camera_manager.h"
#include "game/input/input_manager.h"
#include "game/input/joystick_manager.h"
#include "game/ui/resource_controller.h"
#include "game/ui/resource_manager.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {

WOBBLE_COMPONENT(JoystickExampleController) { t.Field("speed", &JoystickExampleController::speed); }
WOBBLE_COMPONENT(SimpleController) {
    t.Requires<InputManager>();
    t.Field("movementSpeed", &SimpleController::movementSpeed);
    t.Field("rotationSpeed", &SimpleController::rotationSpeed);
}
WOBBLE_COMPONENT(InputTestInfoCanvas) {
    t.Requires<InputManager>();
    t.Field("infoText", &InputTestInfoCanvas::infoText);
}
WOBBLE_COMPONENT(ResourceExampleController) {
    t.Requires<ResourceManager>();
    t.Field("spendTarget", &ResourceExampleController::spendTarget);
}
// No fields: the distance, time and easing of the slide are fixed in OnStart.
WOBBLE_COMPONENT(PlatformMovementTester) {}
WOBBLE_COMPONENT(GizmoTester) {
    t.Field("height", &GizmoTester::height);
    t.Field("gizmoMesh", &GizmoTester::gizmoMesh);
    t.Field("resolution", &GizmoTester::resolution);
    t.Field("radius", &GizmoTester::radius);
}

// --- JoystickExampleController ---

void JoystickExampleController::OnUpdate() {
    JoystickManager* joystick = JoystickManager::instance.get();
    CameraManager* cameras = CameraManager::instance.get();
    if (joystick == nullptr || cameras == nullptr) return;
    Vec3 v = cameras->ConvertToCameraRelativeInput(joystick->screenDelta);
    // Scaling by the frame time keeps the speed independent of the frame rate: at speed 3 and 1/60
    // s, a full-length input moves the object 0.05 units.
    Vec3 p = transform().position() + v * (speed * world().time().deltaTime);
    // Each axis is clamped on its own, so an object pushed diagonally into one edge still slides
    // along it.
    p.x = mathf::Clamp(p.x, -kBound, kBound);
    p.z = mathf::Clamp(p.z, -kBound, kBound);
    transform().SetPosition(p);
}

// --- SimpleController ---

void SimpleController::OnStart() {
    // Without an InputManager nothing is subscribed, the target stays zero and the object stands
    // still.
    InputManager* input = InputManager::instance.get();
    if (input == nullptr) return;
    input->TouchContinueEvent.Subscribe(this, &SimpleController::OnTouchContinue);
    input->TouchEndEvent.Subscribe(this, &SimpleController::OnTouchEnd);
}

void SimpleController::OnTouchContinue(TouchData data) {
    Vec3 d = data.absoluteDelta;
    // Only an offset beyond full reach is shortened, and its direction is kept: (0.3, 0.4) becomes
    // (0.06, 0.08), then (0.6, 0.8) after the division, length 1. A shorter offset such as (0.05,
    // 0) stays proportional and gives half input.
    if (d.SqrMagnitude() > kFullDelta * kFullDelta) d = d.Normalized() * kFullDelta;
    d = d / kFullDelta;
    targetInput = {d.x, 0.0f, d.y};
}

// Only the target drops to zero; smoothInput fades in the late update, so the object glides to a
// stop.
void SimpleController::OnTouchEnd(TouchData) { targetInput = Vec3{}; }

void SimpleController::OnLateUpdate() {
    const float dt = world().time().deltaTime;
    // Eased before the early return below, or input could never build up from rest.
    smoothInput = TarvoUtilities::Decay(smoothInput, targetInput, 10.0f, dt);
    const float amount = smoothInput.Magnitude();
    // Near zero there is no usable direction to look along, so the object keeps its last rotation.
    if (amount < 0.001f) return;
    Transform& t = transform();
    // A fraction of the remaining turn each frame: rotationSpeed 6 at 1/60 s covers a tenth of it.
    Quat rotation = Quat::Slerp(t.rotation(), Quat::LookRotation(smoothInput, Vec3::Up()), dt * rotationSpeed);
    // Forward as it was before this frame's turn.
    Vec3 position = t.position() + t.forward() * (dt * movementSpeed * amount);
    position.x = mathf::Clamp(position.x, -kBound, kBound);
    position.z = mathf::Clamp(position.z, -kBound, kBound);
    t.SetPositionAndRotation(position, rotation);
}

// --- InputTestInfoCanvas ---

namespace {

const char* TouchStateName(TouchState s) {
    switch (s) {
        case TouchState::Start: return "Start";
        case TouchState::Continue: return "Continue";
        case TouchState::End: return "End";
        case TouchState::None: return "None";
    }
    // Reached only by a value outside the four named states.
    return "None";
}

std::string Format(const Vec3& v, int decimals) {
    // Room for the longest finite floats at three decimals: 44 characters each, 138 with brackets
    // and separators.
    char buf[160];
    std::snprintf(buf, sizeof buf, "(%.*f, %.*f, %.*f)", decimals, static_cast<double>(v.x), decimals,
                  static_cast<double>(v.y), decimals, static_cast<double>(v.z));
    return buf;
}

}  // namespace

std::string InputTestInfoCanvas::Describe(bool isLevelActive, TouchState state, const Vec3& fingerScreenPos,
                                          const TouchData& data) {
    std::string s;
    s += std::string("isLevelActive: ") + (isLevelActive ? "True" : "False") + "\n\n";
    s += std::string("touchState:\n    ") + TouchStateName(state) + "\n";
    s += "fingerScreenPos:\n    " + Format(fingerScreenPos, 0) + "\n";
    s += "initialPos:\n    " + Format(data.initialPos, 3) + "\n";
    s += "currentPos:\n    " + Format(data.currentPos, 3) + "\n";
    s += "absoluteDelta:\n    " + Format(data.absoluteDelta, 3) + "\n";
    s += "frameDelta:\n    " + Format(data.frameDelta, 3) + "\n";
    return s;
}

void InputTestInfoCanvas::OnStart() {
    InputManager* input = InputManager::instance.get();
    if (input == nullptr) return;
    input->TouchStartEvent.Subscribe(this, &InputTestInfoCanvas::PrintData);
    input->TouchContinueEvent.Subscribe(this, &InputTestInfoCanvas::PrintData);
    input->TouchEndEvent.Subscribe(this, &InputTestInfoCanvas::PrintData);
    // Fills the label before the first touch.
    PrintData(input->touchData);
}

void InputTestInfoCanvas::PrintData(TouchData data) {
    InputManager* input = InputManager::instance.get();
    GameManager* gm = GameManager::instance.get();
    Text* label = infoText.get();
    if (input == nullptr || label == nullptr) return;
    // The record comes from the event, but state and finger position are read from the manager at
    // this moment. A missing GameManager shows as "False".
    label->text = Describe(gm != nullptr && gm->isLevelActive, input->touchState, input->fingerScreenPos, data);
}

// --- ResourceExampleController ---

void ResourceExampleController::OnStart() {
    ResourceManager* resources = ResourceManager::instance.get();
    goldResource = resources != nullptr ? resources->GetResource(ResourceType::Gold) : nullptr;
    StartRoutine(PayAndSpendRoutine());
}

void ResourceExampleController::OnSpendComplete(GameObject*) {}

Routine ResourceExampleController::PayAndSpendRoutine() {
    // Keeps the first payment out of OnStart itself.
    co_await NextFrame();
    for (;;) {
        // The counter is looked up once; one that went away ends the loop's effect, not the loop.
        if (goldResource != nullptr) goldResource->AddResource(kAmount, transform().position());
        // The waits hand control back to the game; without them the loop would never yield. One
        // round takes about two seconds and pays as much as it spends.
        co_await Seconds(1.0f);
        if (goldResource != nullptr) {
            // The flight may land after this component is gone.
            Ref<ResourceExampleController> self(this);
            goldResource->SpendResource(kAmount, spendTarget.get(), [self](GameObject* target) {
                if (ResourceExampleController* me = self.get()) me->OnSpendComplete(target);
            });
        }
        co_await Seconds(1.0f);
    }
}

// --- PlatformMovementTester ---

void PlatformMovementTester::OnStart() {
    TweenSystem* tweens = world().Get<TweenSystem>();
    if (tweens == nullptr) return;
    // Relative, so the vector is an offset from the starting place: a platform placed at x = 2
    // slides between 2 and 12. The tween advances with physics rather than with rendered frames.
    tweens->Move(transform(), {10.0f, 0.0f, 0.0f}, 3.0f)
        .SetRelative()
        .SetEase(Ease::InOutCubic)
        .SetLoops(-1, LoopType::Yoyo)
        .SetUpdate(TweenUpdate::Physics);
}

// --- GizmoTester ---

void GizmoTester::OnEditorDebugDraw() {
    DebugDraw* dd = world().Get<DebugDraw>();
    if (dd == nullptr) return;
    const Transform& t = transform();
    TarvoGizmos::DrawTransformHandles(world(), &t);
    dd->SetColor({1, 0, 0, 1});
    TarvoGizmos::DrawWireCircle(world(), t.position(), t.rotation(), radius, resolution);
    // Both children are needed as ends of the parabola; with fewer, only the handles and the
    // circle are drawn.
    if (t.childCount() > 1) {
        const Transform* a = t.GetChild(0);
        const Transform* b = t.GetChild(1);
        TarvoGizmos::DrawParabola(world(), a->position(), b->position(), height, 15);
        TarvoGizmos::DrawMesh(world(), gizmoMesh, a);
        TarvoGizmos::DrawMesh(world(), gizmoMesh, b);
    }
}

}  // namespace wobble
