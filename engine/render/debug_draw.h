// DebugDraw: the authoring aids' drawing service. During the editor debug draw
// phase components set a colour and a matrix and draw lines, rays, wire and
// solid cubes and spheres, wire circles and meshes; everything lands, already
// in world space, in two fixed-size buffers that the renderer draws over the
// scene and that tests read back (lines(), shapes()). Nothing allocates per
// frame: the buffers are sized once by Reserve (the editor does it); until
// then calls are dropped. The engine provides it to the world only in editor
// mode, so in every normal run there is none to draw into:
//
//   if (DebugDraw* dd = world().Get<DebugDraw>()) { dd->SetColor({1, 0, 0, 1}); dd->DrawRay(p, d * 3.0f); }
#pragma once

#include <cstddef>
#include <vector>

#include "engine/math/mat4.h"
#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"

namespace wobble {

class Mesh;

struct DebugLine {
    Vec3 a;
    Vec3 b;
    Rgba color;
};

// A solid mesh: unit cube, unit-diameter sphere or any mesh, placed by model.
struct DebugShape {
    enum class Kind { Cube, Sphere, Mesh };
    Kind kind = Kind::Mesh;
    const Mesh* mesh = nullptr;
    Mat4 model;
    Rgba color;
};

class DebugDraw {
public:
    static constexpr std::size_t kDefaultLineCapacity = 16384;
    static constexpr std::size_t kDefaultShapeCapacity = 4096;
    // Segments of the circles that make up a wire sphere.
    static constexpr int kSphereSegments = 24;

    // Sizes the buffers (the only allocation); 0, 0 switches drawing off.
    void Reserve(std::size_t lineCapacity = kDefaultLineCapacity, std::size_t shapeCapacity = kDefaultShapeCapacity);
    bool enabled() const { return lineCapacity_ > 0 || shapeCapacity_ > 0; }

    // Starts a frame's drawing: empties the buffers, white, identity matrix.
    void BeginFrame();

    // The state every primitive is drawn with.
    void SetColor(const Rgba& c) { color_ = c; }
    const Rgba& color() const { return color_; }
    // Applied to every point and shape drawn after it (local to world).
    void SetMatrix(const Mat4& m) { matrix_ = m; }
    const Mat4& matrix() const { return matrix_; }

    void DrawLine(const Vec3& from, const Vec3& to);
    // From `from` along `direction`; its length is the ray's length.
    void DrawRay(const Vec3& from, const Vec3& direction);
    void DrawWireCube(const Vec3& center, const Vec3& size);
    void DrawCube(const Vec3& center, const Vec3& size);
    void DrawWireSphere(const Vec3& center, float radius);
    void DrawSphere(const Vec3& center, float radius);
    // A polygon of `segments` sides around `center` in the plane across `normal`.
    void DrawWireCircle(const Vec3& center, const Vec3& normal, float radius, int segments = 32);
    // A null mesh draws nothing.
    void DrawMesh(const Mesh* mesh, const Vec3& position, const Quat& rotation, const Vec3& scale = {1, 1, 1});

    // What the frame drew so far, in world space.
    const std::vector<DebugLine>& lines() const { return lines_; }
    const std::vector<DebugShape>& shapes() const { return shapes_; }
    // Primitives refused because a buffer was full (or drawing is off).
    std::size_t dropped() const { return dropped_; }

private:
    void PushLine(const Vec3& a, const Vec3& b);
    void PushShape(DebugShape::Kind kind, const Mesh* mesh, const Mat4& local);

    std::vector<DebugLine> lines_;
    std::vector<DebugShape> shapes_;
    std::size_t lineCapacity_ = 0;
    std::size_t shapeCapacity_ = 0;
    std::size_t dropped_ = 0;
    Rgba color_ = Rgba::White();
    Mat4 matrix_;
};

}  // namespace wobble
