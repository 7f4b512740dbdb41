/*
 * Creates the shared offscreen context and fits engines with a GlRenderer; InstallRenderer makes
 * no context itself, so tests call SharedContext first.
 */
#include "tests/display/display_fixture.h"

#include "engine/core/asset_paths.h"

namespace wobble::testing {

EglOffscreen* SharedContext() {
    // The initialiser runs once, so a null result sticks too: later calls return it without
    // retrying.
    static EglOffscreen* context = [] {
        auto* c = new EglOffscreen();
        std::string error;
        if (!c->Create(error)) {
            ADD_FAILURE() << "offscreen GL is not available: " << error;
            delete c;
            return static_cast<EglOffscreen*>(nullptr);
        }
        SetAssetRoot(std::string(WOBBLE_SOURCE_DIR) + "/assets");
        return c;
    }();
    return context;
}

GlRenderer* InstallRenderer(Engine& engine, int msaa) {
    GlRendererOptions o;
    o.msaaSamples = msaa;
    o.multisampleInSoftware = true;  // a test that asks for samples checks the multisampled path
    auto r = std::make_unique<GlRenderer>(o);
    std::string error;
    EXPECT_TRUE(r->Init(error)) << error;
    // Taken before the move leaves r empty; the engine then owns the renderer, so callers must not
    // delete it.
    GlRenderer* raw = r.get();
    engine.SetRenderer(std::move(r));
    return raw;
}

}  // namespace wobble::testing
