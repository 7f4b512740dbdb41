// A renderer for tests that does all of a drawn frame's work short of GL:
// every frame it gathers the scene for the main camera, which places every
// item at its drawn pose and skins the skinned meshes, as the GL renderer's
// frame does before its first draw call.
#pragma once

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"

namespace wobble::testing {

class GatherRenderer : public Renderer {
public:
    void Render(World& world) override {
        const Platform* p = world.Get<Platform>();
        scene.Gather(world, Camera::Main(world), p ? p->screenWidth() : 540, p ? p->screenHeight() : 960);
        ++frames;
    }
    RenderScene scene;
    int frames = 0;
};

}  // namespace wobble::testing
