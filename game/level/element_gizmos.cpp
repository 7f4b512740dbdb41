// The level elements' authoring aids, drawn in the editor debug draw phase
// only; they read the elements' fields and change no game state.
#include "engine/core/world.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/render/debug_draw.h"
#include "game/level/fan_obstacle_controller.h"
#include "game/level/hammer_controller.h"
#include "game/level/jumper_controller.h"
#include "game/level/movable_platform.h"
#include "game/util/tarvo_gizmos.h"

namespace wobble {

namespace {

// The unit cube of an object's own space: follows its position, rotation and scale.
void DrawUnitCubeOf(DebugDraw& dd, const Transform& t, const Rgba& color) {
    dd.SetColor(color);
    dd.SetMatrix(t.localToWorldMatrix());
    dd.DrawCube({0, 0, 0}, {1, 1, 1});
}

}  // namespace

void HammerController::OnEditorDebugDraw() {
    DebugDraw* dd = world().Get<DebugDraw>();
    if (dd == nullptr || !head) return;
    const Transform& h = head->transform();
    // The head's up axis turned by the swing about the head's own z axis.
    Vec3 d = h.rotation() * (Quat::AngleAxis(swingAngle, {0, 0, 1}) * Vec3{0, 1, 0});
    dd->SetColor({1, 0, 0, 1});
    dd->DrawRay(h.position(), d * 3.0f);
    dd->DrawSphere(h.position() + d * 3.0f, 0.25f);
}

void FanObstacleController::OnEditorDebugDraw() {
    DebugDraw* dd = world().Get<DebugDraw>();
    if (dd == nullptr || !trigger) return;
    DrawUnitCubeOf(*dd, trigger->transform(), {0, 1, 1, 0.5f});
}

void JumperController::OnEditorDebugDraw() {
    DebugDraw* dd = world().Get<DebugDraw>();
    if (dd == nullptr || !jumpTarget) return;
    const Transform& target = jumpTarget->transform();
    TarvoGizmos::DrawMesh(world(), GizmoMesh::Prism, &target);
    TarvoGizmos::DrawParabola(world(), transform().position(), target.position(), 5.0f, 15);
    if (BoxCollider* box = GetComponentInChildren<BoxCollider>(true)) {
        DrawUnitCubeOf(*dd, box->transform(), {0, 1, 0, 0.5f});
    }
}

void MovablePlatform::OnEditorDebugDraw() {
    DebugDraw* dd = world().Get<DebugDraw>();
    if (dd == nullptr || !platform || !endPoint) return;
    dd->SetColor({1, 0, 0, 1});
    TarvoGizmos::DrawMesh(world(), GizmoMesh::DottedCircle, &endPoint->transform());
    dd->DrawLine(platform->transform().position(), endPoint->transform().position());
}

}  // namespace wobble
