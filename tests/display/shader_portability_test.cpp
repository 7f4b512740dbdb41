// The shaders are written once for the desktop (GLSL 3.30) and the web build
// (GLSL ES 3.00): both preludes must compile and link every program.
#include <gtest/gtest.h>

#include "engine/core/asset_paths.h"
#include "engine/render/gl/egl_offscreen.h"
#include "engine/render/gl/gl_renderer.h"
#include "tests/display/display_fixture.h"

namespace wobble {
namespace {

TEST(ShaderPortabilityTest, EveryProgramBuildsAsGlsl330) {
    WOBBLE_REQUIRE_GL();
    std::string error;
    EXPECT_TRUE(GlRenderer::CheckPrograms(false, error)) << error;
}

TEST(ShaderPortabilityTest, EveryProgramBuildsAsGlslEs300) {
    WOBBLE_REQUIRE_GL();
    // A context of its own, made current for this test only.
    std::string error;
    bool made = false, ok = false;
    {
        EglOffscreen es;
        made = es.Create(error, true);
        if (made) ok = GlRenderer::CheckPrograms(true, error);
    }
    ASSERT_TRUE(testing::SharedContext()->MakeCurrent());
    if (!made) GTEST_SKIP() << "no OpenGL ES context here: " << error;
    EXPECT_TRUE(ok) << error;
}

}  // namespace
}  // namespace wobble
