// The renderer draws single-sampled on a rasterizer that runs on the
// processor, and as asked on any other driver or when told to.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/headless_platform.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_driver_info.h"
#include "engine/render/gl/gl_renderer.h"
#include "tests/display/display_fixture.h"

namespace wobble {
namespace {

TEST(GlDriverInfoTest, TellsProcessorRasterizersFromGpus) {
    struct Case {
        const char* name;
        bool software;
    };
    // The AMD name contains LLVM and is still a GPU, so matching on that word alone would fail
    // here. The ANGLE name counts as software because of the SwiftShader in it. An empty or null
    // name counts as a GPU.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
        {"Mali-G78", false},
        {"Adreno (TM) 660", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gl::IsSoftwareRasterizer(c.name), c.software) << (c.name != nullptr ? c.name : "(null)");
    }
}

TEST(GlDriverInfoTest, ARendererOnThisDriverKeepsOrDropsItsSamplesByTheDriver) {
    WOBBLE_REQUIRE_GL();
    // glGetString needs a current context, so the GL check has to come first.
    const bool software = gl::IsSoftwareRasterizer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A driver maximum of 8 grants 4 samples, while a maximum of 2 grants 1.
    const int granted = maxSamples >= 4 ? 4 : 1;
    std::string error;
    for (bool forced : {false, true}) {
        GlRendererOptions o;
        o.msaaSamples = 4;
        o.multisampleInSoftware = forced;
        GlRenderer r(o);
        ASSERT_TRUE(r.Init(error)) << error;
        // With llvmpipe and a maximum of 4, the unforced pass expects 1 sample and the forced pass
        // 4; on a GPU both expect 4.
        EXPECT_EQ(r.frameSamples(), software && !forced ? 1 : granted) << "forced " << forced;
    }
    // Default options must give one sample on every driver, so multisampling has to be asked for.
    GlRenderer plain;
    ASSERT_TRUE(plain.Init(error)) << error;
    EXPECT_EQ(plain.frameSamples(), 1);
}

}  // namespace
}  // namespace wobble
