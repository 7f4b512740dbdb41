// RenderScene: what one frame draws, gathered from the World without any GPU
// work, so tests can check it headless. 3D items come sorted: opaque queues
// first (queue order, then near to far), then transparent queues
// (queue order, then back to front). Particle effects with particles out and
// the overlay's quads (from the world's OverlaySource, the UI) come alongside. Buffers are reused from frame to frame.
// Items sit at their drawn poses (between physics steps, Transform::DrawnLocalPose),
// and each renderer is prepared here (a skinned mesh skins), so frames that
// are not drawn do none of that work.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/mat4.h"
#include "engine/render/overlay_quad.h"

namespace wobble {

class World;
class Camera;
class Mesh;
class Material;
class PropertySheet;
class RendererComponent;
class ParticleEffect;

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    const PropertySheet* block = nullptr;  // null when the renderer has none
    const RendererComponent* renderer = nullptr;
    Mat4 model;
    int queue = 0;
    float depth = 0.0f;  // distance along the camera's forward axis
    bool outline = false;
    bool seeThrough = false;  // also drawn as a silhouette where hidden
    std::uint32_t order = 0;  // hierarchy order, the last tie-break
};

class RenderScene {
public:
    // Gathers everything the camera may draw (camera null: 3D lists stay empty).
    void Gather(World& world, const Camera* camera, int screenWidth, int screenHeight);

    const std::vector<DrawItem>& items() const { return items_; }
    // Index of the first transparent item (items().size() when there is none).
    std::size_t firstTransparent() const { return firstTransparent_; }
    // Indices into items() of the see-through items, in draw order.
    const std::vector<std::size_t>& seeThroughItems() const { return seeThrough_; }
    const std::vector<const ParticleEffect*>& particleEffects() const { return particles_; }
    const std::vector<OverlayQuad>& overlay() const { return *overlay_; }

private:
    std::vector<DrawItem> items_;
    std::size_t firstTransparent_ = 0;
    std::vector<std::size_t> seeThrough_;
    std::vector<const ParticleEffect*> particles_;
    const std::vector<OverlayQuad>* overlay_ = &kNoOverlay;
    static inline const std::vector<OverlayQuad> kNoOverlay{};
};

}  // namespace wobble
