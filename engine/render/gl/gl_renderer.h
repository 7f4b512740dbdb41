// GlRenderer: draws the World with OpenGL into an sRGB frame (optionally
// multisampled) the size of the platform's screen: the sky, opaque then
// transparent items with the toon outline pass, particles, the silhouettes of
// see-through items where something hides them, then the overlay. Items
// wholly outside the view (their outline hulls included) are left out.
// It presents the frame to the window's framebuffer or keeps it for
// ReadPixels (screenshots, render tests). A GL context must be current when it
// is made and used; shaders come from assets/shaders/ (the asset folder).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"

namespace wobble {

struct GlRendererOptions {
    int msaaSamples = 0;           // 0 or 1: no multisampling
    // A rasterizer on the processor pays for every sample in processor time,
    // spends some 40% longer building the first frame's shaders for them
    // and keeps 16 MB of samples at 540x960: it draws single-sampled unless
    // this is set (tests and benchmarks of the multisampled path).
    bool multisampleInSoftware = false;
    bool presentToWindow = false;  // copy each frame to framebuffer 0
    // Copy to the window by drawing the frame's sRGB bytes instead of by a
    // blit: for window buffers that are not sRGB (WebGL's canvas), which a blit
    // out of the sRGB frame would fill with linear values, too dark.
#if defined(WOBBLE_GLES)
    bool encodeOnPresent = true;
#else
    bool encodeOnPresent = false;
#endif
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int items = 0;      // 3D items drawn
    int culled = 0;     // 3D items left out: wholly outside the view
    int overlayQuads = 0;
    int particles = 0;
    // With MeasureSeeThrough on (desktop GL): the samples the see-through
    // items cover on screen, and those of them that something hides; -1 when
    // not measured.
    long long seeThroughSamples = -1;
    long long seeThroughHidden = -1;
};

class GlRenderer : public Renderer {
public:
    explicit GlRenderer(GlRendererOptions options = {});
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the built-in programs and checks the context; false with a reason.
    bool Init(std::string& error);
    void Render(World& world) override;
    // The last frame, RGBA8, row 0 at the bottom.
    bool ReadPixels(ImageRgba8& out);
    // Frees the frame's depth and stencil (as large as the picture) once the
    // last frame is drawn and only read back: the readback then takes their
    // place in memory instead of adding to it. The next Render makes the
    // frame again.
    void ReleaseFrameDepth();
    // Waits until the GPU has finished every frame handed to it (timings).
    void Finish();
    // Size of the window's framebuffer when presenting (pixels).
    void SetPresentSize(int width, int height);

    const RenderStats& lastFrameStats() const { return stats_; }

    // The editor's free camera: the 3D scene is drawn from this pose and lens
    // instead of the main camera's (the overlay is not moved). Null: the game's camera.
    struct ViewPose {
        Vec3 position{};
        Quat rotation{};
        float fieldOfView = 60.0f;
    };
    void SetViewOverride(const ViewPose* pose);
    // Binds the last frame for drawing over it (the editor's panels offscreen);
    // ReadPixels then reads what was drawn.
    void BindFinishedFrame();
    // Width in pixels of the debug pass's lines.
    void SetDebugLineWidth(float pixels);
    // The see-through pass (on unless switched off: tests compare the frame
    // without it), and counting how much of the see-through items is hidden
    // (off: it costs two more draws of them and a wait for the GPU).
    void SetSeeThroughPass(bool on);
    void MeasureSeeThrough(bool on);
    // The overlay (on unless switched off: for a look at the 3D picture alone).
    void SetOverlayPass(bool on);
    // How far towards the camera the silhouette is drawn, world units:
    // anything nearer the camera than the item by more than this hides it.
    static constexpr float kSeeThroughBias = 0.1f;

    // Compiles and links every program of assets/shaders/ in the current
    // context with the GLSL ES 3.00 prelude (gles) or the 3.30 one; false with
    // the first failure's log.
    static bool CheckPrograms(bool gles, std::string& error);
    int frameWidth() const;
    int frameHeight() const;
    // Samples per pixel of the frame as drawn (1: not multisampled); known after Init.
    int frameSamples() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

}  // namespace wobble
