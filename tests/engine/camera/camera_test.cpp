// The rendering camera: which one draws, and projections that agree with each
// other (world-to-screen, screen-to-world, and the GL matrices).
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

#include <cmath>

namespace wobble {
namespace {

TEST(CameraTest, MainIsTheFirstActiveEnabledCameraInHierarchyOrder) {
    World w;
    GameObject* a = w.CreateObject("a");
    Camera* ca = a->AddComponent<Camera>();
    GameObject* b = w.CreateObject("b");
    GameObject* bc = w.CreateObject("bc", &b->transform());
    Camera* cb = bc->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w), ca);
    ca->enabled = false;
    EXPECT_EQ(Camera::Main(w), cb);
    b->SetActive(false);
    EXPECT_EQ(Camera::Main(w), nullptr);
}

TEST(CameraTest, ScreenPointsAndTheGlMatricesAgree) {
    World w;
    GameObject* o = w.CreateObject("cam");
    o->transform().SetPosition({1, 2, -8});
    o->transform().SetRotation(Quat::Euler(12, -20, 5));
    Camera* c = o->AddComponent<Camera>();
    c->fieldOfView = 50;
    const int W = 540, H = 960;
    const Mat4 clip = c->ProjectionMatrix(static_cast<float>(W) / H) * c->ViewMatrix();
    const Vec3 points[] = {{0, 0, 0}, {2, 1, 3}, {-1, 4, 10}, {1, 2, -7}};
    for (const Vec3& p : points) {
        Vec3 s = c->WorldToScreenPoint(p, W, H);
        // Clip space by hand: x, y, z and w.
        float cx = clip.m[0][0] * p.x + clip.m[1][0] * p.y + clip.m[2][0] * p.z + clip.m[3][0];
        float cy = clip.m[0][1] * p.x + clip.m[1][1] * p.y + clip.m[2][1] * p.z + clip.m[3][1];
        float cz = clip.m[0][2] * p.x + clip.m[1][2] * p.y + clip.m[2][2] * p.z + clip.m[3][2];
        float cw = clip.m[0][3] * p.x + clip.m[1][3] * p.y + clip.m[2][3] * p.z + clip.m[3][3];
        EXPECT_NEAR(cw, s.z, 1e-4f);
        EXPECT_NEAR((cx / cw * 0.5f + 0.5f) * W, s.x, 0.05f);
        EXPECT_NEAR((cy / cw * 0.5f + 0.5f) * H, s.y, 0.05f);
        // Depth runs -1 at the near plane to +1 at the far one.
        float ndcZ = cz / cw;
        EXPECT_GT(ndcZ, -1.0f);
        EXPECT_LT(ndcZ, 1.0f);
        // And back again along the ray.
        Vec3 back = c->ScreenToWorldPoint(s, W, H);
        EXPECT_NEAR((back - p).Magnitude(), 0.0f, 1e-3f);
    }
    // A point ahead and to the right lands right of centre, above is up.
    Vec3 right = c->WorldToScreenPoint(o->transform().position() + o->transform().forward() * 5 + o->transform().right(), W, H);
    EXPECT_GT(right.x, W / 2.0f);
    Vec3 up = c->WorldToScreenPoint(o->transform().position() + o->transform().forward() * 5 + o->transform().up(), W, H);
    EXPECT_GT(up.y, H / 2.0f);
}

// A lens that keeps its width of view on screens narrower than 9:16: a point
// on the edge of a 9:16 view is on the edge of a 20:9 one too, the vertical
// field widens to make room, wider screens keep the authored field, and the
// GL matrices agree with the screen points on every screen.
TEST(CameraTest, ANarrowestAspectKeepsTheWidthOfViewOnTallerScreens) {
    World w;
    GameObject* o = w.CreateObject("cam");
    o->transform().SetPosition({0, 0, -10});
    Camera* c = o->AddComponent<Camera>();
    c->fieldOfView = 55;
    c->narrowestAspect = 9.0f / 16.0f;
    const float halfWidth = 10.0f * std::tan(27.5f * mathf::kDeg2Rad) * 9.0f / 16.0f;  // at 10 units
    struct Screen {
        int w, h;
        bool widened;
    };
    for (const Screen& s : {Screen{540, 960, false}, Screen{1080, 2400, true}, Screen{1440, 3200, true}, Screen{1080, 1440, false}}) {
        const float aspect = static_cast<float>(s.w) / static_cast<float>(s.h);
        if (s.widened) {
            EXPECT_NEAR(c->WorldToScreenPoint({halfWidth, 0, 0}, s.w, s.h).x, static_cast<float>(s.w), 0.5f) << s.w << "x" << s.h;
            EXPECT_GT(c->VerticalFieldOfView(aspect), 55.0f);
        } else {
            EXPECT_FLOAT_EQ(c->VerticalFieldOfView(aspect), 55.0f) << s.w << "x" << s.h;
        }
        const Mat4 clip = c->ProjectionMatrix(aspect) * c->ViewMatrix();
        const Vec3 p{1.5f, -2.0f, 3.0f};
        const Vec3 sp = c->WorldToScreenPoint(p, s.w, s.h);
        float cx = clip.m[0][0] * p.x + clip.m[1][0] * p.y + clip.m[2][0] * p.z + clip.m[3][0];
        float cy = clip.m[0][1] * p.x + clip.m[1][1] * p.y + clip.m[2][1] * p.z + clip.m[3][1];
        float cw = clip.m[0][3] * p.x + clip.m[1][3] * p.y + clip.m[2][3] * p.z + clip.m[3][3];
        EXPECT_NEAR((cx / cw * 0.5f + 0.5f) * static_cast<float>(s.w), sp.x, 0.05f);
        EXPECT_NEAR((cy / cw * 0.5f + 0.5f) * static_cast<float>(s.h), sp.y, 0.05f);
        EXPECT_NEAR((c->ScreenToWorldPoint(sp, s.w, s.h) - p).Magnitude(), 0.0f, 1e-3f);
    }
    // Off, the vertical field holds and a tall screen sees less to the sides.
    c->narrowestAspect = 0.0f;
    EXPECT_FLOAT_EQ(c->VerticalFieldOfView(0.45f), 55.0f);
    EXPECT_GT(c->WorldToScreenPoint({halfWidth, 0, 0}, 1440, 3200).x, 1440.0f + 100.0f);
}

TEST(CameraTest, AScaledCameraObjectDoesNotStretchTheView) {
    World w;
    GameObject* o = w.CreateObject("cam");
    o->transform().SetPosition({0, 0, -5});
    o->transform().SetLocalScale({3, 3, 3});
    Camera* c = o->AddComponent<Camera>();
    Vec3 p = c->ViewMatrix().MultiplyPoint({1, 0, 0});
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.z, 5.0f, 1e-5f);
}

}  // namespace
}  // namespace wobble
