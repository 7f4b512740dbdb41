#include "game/testtools/level_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/level/door_controller.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/key_controller.h"
#include "game/level/level_bounds.h"
#include "game/level/lever_controller.h"
#include "game/player/player_controller.h"
#include "game/level/level_route.h"

namespace wobble {

namespace {

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.4g", static_cast<double>(v));
    return buf;
}

// The shape a little smaller all round, so pieces that only touch do not count.
WorldShape Shrunk(WorldShape s) {
    auto less = [](float v) { return std::max(v - kOverlapSlack, 0.001f); };
    s.halfExtents = {less(s.halfExtents.x), less(s.halfExtents.y), less(s.halfExtents.z)};
    s.radius = less(s.radius);
    return s;
}

bool Live(const GameObject& o) { return o.activeInHierarchy() && !o.IsDestroyRequestedInHierarchy(); }

struct Solid {
    GameObject* object;
    GameObject* piece;
    WorldShape shape;
    Aabb bounds;
    bool moves;  // carried by a rigid body: a door, a platform, a turnstile
};

// The corners of a shape's box (a sphere's or capsule's: of its bounds).
void Corners(const WorldShape& s, Vec3 out[8]) {
    Vec3 c = s.center, h = s.halfExtents;
    Quat r = s.rotation;
    if (s.kind != ShapeKind::Box) {
        Aabb b = s.Bounds();
        c = (b.min + b.max) * 0.5f;
        h = (b.max - b.min) * 0.5f;
        r = Quat::Identity();
    }
    for (int i = 0; i < 8; ++i) {
        Vec3 d{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        out[i] = c + r * d;
    }
}

// Whether `inner` lies wholly inside `outer`: a piece buried in another, or a
// copy left on its original.
bool Inside(const WorldShape& inner, const WorldShape& outer) {
    Vec3 corners[8];
    Corners(inner, corners);
    for (const Vec3& p : corners) {
        if (ClosestSurfacePoint(outer, p).distance > 1e-4f) return false;
    }
    return true;
}

}  // namespace

std::vector<LevelFinding> CheckLevel(World& world, const PieceOf& pieceOf) {
    std::vector<LevelFinding> out;
    auto piece = [&](GameObject& o) {
        GameObject* p = pieceOf ? pieceOf(o) : nullptr;
        return p != nullptr ? p : &o;
    };
    PlayerController* player = PlayerController::instance.get();
    // The jelly's rig is not a piece of the course.
    auto isPlayer = [&](GameObject& o) { return player != nullptr && o.transform().root() == player->transform().root(); };

    // --- overlapping solids ---
    std::vector<Solid> solids;
    world.ForEachObject([&](GameObject& o) {
        if (!Live(o) || isPlayer(o)) return;
        for (const auto& c : o.components()) {
            const auto* col = dynamic_cast<const Collider*>(c.get());
            if (col == nullptr || !col->enabled || col->isTrigger) continue;
            WorldShape s = col->ComputeWorldShape();
            if (s.kind == ShapeKind::None) continue;
            solids.push_back({&o, piece(o), Shrunk(s), Shrunk(s).Bounds(), col->attachedRigidbody() != nullptr});
        }
    });
    std::vector<std::pair<GameObject*, GameObject*>> reported;
    for (std::size_t i = 0; i < solids.size(); ++i) {
        for (std::size_t j = i + 1; j < solids.size(); ++j) {
            const Solid& a = solids[i];
            const Solid& b = solids[j];
            if (a.piece == b.piece || !a.bounds.Overlaps(b.bounds) || !ShapesOverlap(a.shape, b.shape)) continue;
            // Static blocks run into each other on purpose (a ramp set into
            // the ground, a sticky face set into a wall); a moving solid in
            // another is a fault, and so is a block wholly inside a block of
            // its own kind (a copy left on its original, a block buried in another).
            const bool sameKind = a.object->name == b.object->name;
            if (!a.moves && !b.moves && !(sameKind && (Inside(a.shape, b.shape) || Inside(b.shape, a.shape)))) continue;
            auto pair = std::make_pair(std::min(a.piece, b.piece), std::max(a.piece, b.piece));
            if (std::find(reported.begin(), reported.end(), pair) != reported.end()) continue;
            reported.push_back(pair);
            // The one to look at: the moving piece, else the later one (a copy comes after its original).
            const Solid& culprit = a.moves && !b.moves ? a : b;
            const Solid& other = &culprit == &a ? b : a;
            out.push_back({culprit.piece->name + " runs into " + other.piece->name + " (solids overlap)", culprit.piece});
        }
    }

    // --- keys, levers, doors ---
    FinishGateManager* gate = nullptr;
    for (FinishGateManager* g : world.FindComponents<FinishGateManager>(true)) {
        if (Live(g->gameObject()) && g->enabled) gate = g;
    }
    DoorController* door = nullptr;
    for (DoorController* d : world.FindComponents<DoorController>(true)) {
        if (Live(d->gameObject()) && d->enabled) door = d;
    }
    bool lever = false;
    for (KeyController* k : world.FindComponents<KeyController>(false)) {
        if (gate == nullptr) out.push_back({k->gameObject().name + ": a key with no finish gate to open", piece(k->gameObject())});
    }
    for (LeverController* l : world.FindComponents<LeverController>(false)) {
        lever = true;
        if (door == nullptr) out.push_back({l->gameObject().name + ": a lever with no door to open", piece(l->gameObject())});
    }
    if (door != nullptr && !lever) out.push_back({door->gameObject().name + ": a door that no lever opens", piece(door->gameObject())});

    // --- the route to the gate ---
    LevelRoute* route = nullptr;
    for (LevelRoute* r : world.FindComponents<LevelRoute>(false)) route = r;
    if (gate != nullptr && route != nullptr) {
        float reach = -1e30f;
        for (const RouteStep& s : route->steps) {
            if (s.action == "walk") reach = std::max(reach, s.target.x + s.tolerance);
        }
        float gateStart = gate->transform().position().x;
        for (const auto& c : gate->gameObject().components()) {
            const auto* col = dynamic_cast<const Collider*>(c.get());
            if (col != nullptr && col->isTrigger) gateStart = col->ComputeWorldShape().Bounds().min.x;
        }
        if (reach < gateStart) {
            out.push_back({"the route stops at x " + Num(reach) + ", short of the gate at x " + Num(gateStart), piece(gate->gameObject())});
        }
    }

    // --- the level's bounds ---
    LevelBounds* bounds = nullptr;
    for (LevelBounds* b : world.FindComponents<LevelBounds>(false)) bounds = b;
    if (bounds == nullptr) {
        if (gate != nullptr || player != nullptr) out.push_back({"the level has no bounds (place level_bounds around the course)", nullptr});
    } else {
        std::vector<GameObject*> seen;
        world.ForEachObject([&](GameObject& o) {
            if (!Live(o) || isPlayer(o)) return;
            for (const auto& c : o.components()) {
                const auto* col = dynamic_cast<const Collider*>(c.get());
                if (col == nullptr || !col->enabled) continue;
                WorldShape s = col->ComputeWorldShape();
                if (s.kind == ShapeKind::None) continue;
                // Outside when no part of it reaches into the box (ground runs
                // deep below the floor; the sky above is open).
                Vec3 corners[8];
                Corners(s, corners);
                Aabb local{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
                for (const Vec3& c : corners) {
                    Vec3 l = bounds->transform().InverseTransformPoint(c) - bounds->center;
                    local.min = {std::min(local.min.x, l.x), std::min(local.min.y, l.y), std::min(local.min.z, l.z)};
                    local.max = {std::max(local.max.x, l.x), std::max(local.max.y, l.y), std::max(local.max.z, l.z)};
                }
                const Vec3 half = {std::fabs(bounds->size.x) * 0.5f, std::fabs(bounds->size.y) * 0.5f, std::fabs(bounds->size.z) * 0.5f};
                const bool reaches = local.max.x >= -half.x && local.min.x <= half.x && local.max.z >= -half.z &&
                                     local.min.z <= half.z && local.max.y >= -half.y;
                Aabb box = s.Bounds();
                Vec3 middle = (box.min + box.max) * 0.5f;
                GameObject* p = piece(o);
                if (reaches || std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
                seen.push_back(p);
                out.push_back({p->name + " lies outside the level's bounds (at " + Num(middle.x) + ", " + Num(middle.y) + ")", p});
            }
        });
    }
    return out;
}

}  // namespace wobble
