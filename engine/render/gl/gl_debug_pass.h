// The GL renderer's debug pass: draws a frame's DebugDraw buffers over the
// scene, depth-tested, after a faint see-through pass of whatever the scene
// hides, so a gizmo inside a wall still shows. Lines become quads a few pixels
// wide; solid shapes are transformed on the CPU into one vertex stream. Every
// buffer is sized once at Init: a frame allocates nothing, and what does not
// fit is left out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/mat4.h"
#include "engine/render/debug_draw.h"

namespace wobble {

class Mesh;

class GlDebugPass {
public:
    // Vertices a frame can hold (lines take four each, solids three per triangle).
    static constexpr std::size_t kMaxLines = DebugDraw::kDefaultLineCapacity;
    static constexpr std::size_t kMaxSolidVertices = 3 * 16384;

    GlDebugPass() = default;
    ~GlDebugPass();
    GlDebugPass(const GlDebugPass&) = delete;
    GlDebugPass& operator=(const GlDebugPass&) = delete;

    // Compiles the program and makes the buffers (the first Draw does it
    // when needed); false with a reason.
    bool Init(std::string& error);
    // Draws into the bound frame; returns the draw calls made.
    int Draw(const DebugDraw& dd, const Mat4& viewProj, int width, int height);
    // Line width in pixels (the editor scales it with the screen).
    void SetLineWidth(float pixels) { lineWidth_ = pixels; }

private:
    void Upload(unsigned buffer, const std::vector<float>& data, std::size_t floats);
    void AppendSolid(const Mesh& mesh, const Mat4& model, const float* color);

    unsigned program_ = 0;
    unsigned vao_ = 0, lineVbo_ = 0, lineIbo_ = 0, solidVao_ = 0, solidVbo_ = 0, solidIbo_ = 0;
    int uViewProj_ = -1, uScreen_ = -1, uWidth_ = -1, uSolid_ = -1, uFade_ = -1;
    float lineWidth_ = 2.5f;
    std::vector<float> lineVerts_;
    std::vector<float> solidVerts_;
    std::size_t lineFloats_ = 0, solidFloats_ = 0;
    std::shared_ptr<Mesh> unitCube_;
    std::shared_ptr<Mesh> unitSphere_;
    bool ready_ = false;
    bool failed_ = false;
};

}  // namespace wobble
