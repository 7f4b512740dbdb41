/*
 * Measures the player's body along x and y, as deformed now or at rest. Both entry points prefer a
 * skin and fall back to the soft body's particles; with neither, the size is zero. An unbound skin
 * sends only the drawn size to the particles, so the two sizes may then come from different
 * sources.
 */
#include "game/player/drawn_size.h"

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "game/player/player_controller.h"

namespace wobble {

namespace {

// The first skin with a mesh wins; JellyRestSize relies on that and reads skin->mesh unchecked.
SkinnedMeshRenderer* ShownSkin(PlayerController& player) {
    std::vector<SkinnedMeshRenderer*> skins = player.gameObject().GetComponentsInChildren<SkinnedMeshRenderer>(false);
    for (SkinnedMeshRenderer* skin : skins) {
        if (skin->mesh) return skin;
    }
    return nullptr;
}

Vec2 BoxSize(const Vec3& lo, const Vec3& hi) { return {hi.x - lo.x, hi.y - lo.y}; }

// The particles' box and a particle's diameter, at their positions or at rest.
Vec2 ParticleSize(const SoftBodyActor& body, bool rest) {
    const SoftBodyBlueprint& bp = body.blueprint();
    if (bp.particles.empty()) return {};
    // Starts inside out so that the first particle sets both corners.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    float diameter = 0.0f;
    for (int i = 0; i < body.particleCount(); ++i) {
        const BlueprintParticle& p = bp.particles[static_cast<std::size_t>(i)];
        const Vec3 at = rest ? p.restPosition : body.ParticlePosition(i);
        lo = Vec3::Min(lo, at);
        hi = Vec3::Max(hi, at);
        diameter = std::fmax(diameter, 2.0f * p.radius);
    }
    const Vec2 size = BoxSize(lo, hi);
    // Positions are centres, so half a diameter is added on each side: centres 1.0 apart with
    // radius 0.1 give 1.2.
    return {size.x + diameter, size.y + diameter};
}

}  // namespace

Vec2 JellyDrawnSize(PlayerController& player) {
    if (SkinnedMeshRenderer* skin = ShownSkin(player)) {
        // Skin first, then read the bounds, or the box could show an earlier pose.
        skin->UpdateSkin();
        if (const Mesh* m = skin->bound() ? skin->deformedMesh() : nullptr) return BoxSize(m->boundsMin(), m->boundsMax());
    }
    const SoftBodyActor* body = player.softbody.get();
    return body != nullptr ? ParticleSize(*body, false) : Vec2{};
}

Vec2 JellyRestSize(PlayerController& player) {
    if (SkinnedMeshRenderer* skin = ShownSkin(player)) return BoxSize(skin->mesh->boundsMin(), skin->mesh->boundsMax());
    const SoftBodyActor* body = player.softbody.get();
    return body != nullptr ? ParticleSize(*body, true) : Vec2{};
}

}  // namespace wobble
