#include "game/testtools/level_route_overlay.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/debug_draw.h"
#include "game/level/level_route.h"

namespace wobble::route_overlay {

namespace {

void DrawRoute(const LevelRoute& route, DebugDraw& dd) {
    bool havePoint = false;
    Vec3 at{};  // where the route stands after the steps so far
    for (const RouteStep& step : route.steps) {
        if (step.action == "walk") {
            dd.SetColor(kWalk);
            if (havePoint) dd.DrawLine(at, step.target);
            dd.DrawWireCircle(step.target, {0, 0, 1}, step.tolerance, 16);
            if (step.checkY) {
                // The lowest the walk accepts, as a bar under the target.
                dd.DrawLine(step.target - Vec3{step.tolerance, step.tolerance, 0},
                            step.target + Vec3{step.tolerance, -step.tolerance, 0});
            }
            at = step.target;
            havePoint = true;
        } else if (havePoint) {
            // Holds and releases happen where the last walk ended.
            const bool hold = step.action == "hold";
            dd.SetColor(hold ? kHold : kRelease);
            if (hold) {
                dd.DrawRay(at, Vec3{step.stick.x, step.stick.y, 0} * 1.5f);
            } else {
                dd.DrawWireCircle(at, {0, 0, 1}, 0.2f, 8);
            }
        }
    }
}

// Every frame of the editor walks the scene: without collecting into lists.
void Visit(const GameObject& o, DebugDraw& dd) {
    if (!o.activeInHierarchy()) return;
    if (const LevelRoute* r = o.GetComponent<LevelRoute>()) DrawRoute(*r, dd);
    for (const Transform* child : o.transform().children()) Visit(child->gameObject(), dd);
}

}  // namespace

void Draw(const World& world, DebugDraw& dd) {
    const Rgba saved = dd.color();
    for (const GameObject* root : world.roots()) Visit(*root, dd);
    dd.SetColor(saved);
}

}  // namespace wobble::route_overlay
