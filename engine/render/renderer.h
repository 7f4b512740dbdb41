// The drawing seam: a renderer draws the world once per frame (3D pass, then
// the overlay). NullRenderer draws nothing, for headless runs and tests.
#pragma once

namespace wobble {

class World;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(World& world) = 0;
};

class NullRenderer : public Renderer {
public:
    void Render(World&) override {}
};

}  // namespace wobble
