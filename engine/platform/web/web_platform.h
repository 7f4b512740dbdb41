// The browser platform (emscripten, <emscripten/html5.h>): a canvas sized to
// its area of the page (CSS pixels x device pixel ratio, capped; letterboxed
// when the area is landscape) with a WebGL 2 context, touches as fingers
// 1..99 and the mouse as finger 0, vibration for haptic pulses, and frames
// driven by the browser's animation frame. Browser events arrive between
// frames; like the headless platform's scripted touches, they take effect at
// the next PollEvents, so the route bot can drive this platform as well.
// When frames run late the canvas draws fewer pixels, step by step, and more
// again once there is room (resolution_scaler.h); a new size takes effect
// only while no finger is down, so a drag never jumps with the pixels under it.
//
//   auto web = WebPlatform::Create({"#canvas", "#stage"}, error);   // null with a reason
//   web->SetPageListener(...);                                      // hidden / shown, context lost / back
//   web->StartFrames([](float seconds) { engine.RunFrame(seconds); });
// The page's sound is WebAudioOutput (web_audio.h), beside this platform.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/headless_platform.h"
#include "engine/platform/web/canvas_layout.h"
#include "engine/platform/web/finger_ids.h"
#include "engine/platform/web/resolution_scaler.h"

namespace wobble {

struct WebPlatformOptions {
    std::string canvas = "#canvas";  // the canvas element (a CSS selector)
    std::string area = "#stage";     // the element whose size the canvas may take
    // > 0: always draw at this fraction of the full size (0.1 to 1), never
    // stepping (a replay that must match a headless run, a measurement).
    double fixedScale = 0.0;
};

class WebPlatform : public HeadlessPlatform {
public:
    enum class PageEvent { Hidden, Shown, ContextLost, ContextRestored };
    using PageListener = std::function<void(PageEvent)>;
    using FrameFunction = std::function<void(float seconds)>;

    // Makes the WebGL 2 context (current on return) and starts listening.
    static std::unique_ptr<WebPlatform> Create(const WebPlatformOptions& options, std::string& error);
    ~WebPlatform() override;

    void PollEvents() override;
    bool headless() const override { return false; }
    void Haptic(HapticPulse pulse) override;

    void SetPageListener(PageListener listener) { listener_ = std::move(listener); }
    // Runs `frame` once per animation frame with the wall-clock seconds since
    // the previous one; never returns (the browser owns the loop from here).
    [[noreturn]] void StartFrames(FrameFunction frame);
    // Frames stop while the page is hidden and start again, with a fresh clock,
    // when it shows.
    bool paused() const { return paused_; }
    bool contextLost() const { return contextLost_; }
    const CanvasLayout& layout() const { return layout_; }
    // The fraction of the full size (per side) the canvas draws at now.
    double drawScale() const { return drawScale_; }

    // Browser events, public for the C callbacks that deliver them.
    void OnTouch(int kind, long browserId, double cssX, double cssY);
    void OnMouse(int kind, double cssX, double cssY, bool primaryButton, double nowMs);
    void OnLayoutChanged() { layoutDirty_ = true; }
    void OnVisibility(bool visible);
    void OnContext(bool lost);
    void RunOneFrame();
    double lastTouchMs = -1e9;  // when a touch last arrived (compatibility mouse events follow touches)

    static constexpr int kTouchStart = 0, kTouchMove = 1, kTouchEnd = 2;

private:
    explicit WebPlatform(WebPlatformOptions options);
    void ApplyLayout();
    Vec2 ToPixels(double cssX, double cssY) const;
    // A finger of the page's, of the route bot's or of a replay is down.
    bool AnyFingerDown() const;

    WebPlatformOptions options_;
    CanvasLayout layout_;  // as drawn: the full layout at drawScale_
    ResolutionScaler scaler_;
    double drawScale_ = 1.0;
    FingerIds touches_;
    bool layoutDirty_ = true;
    bool scaleDirty_ = false;  // the scaler moved; applied once no finger is down
    bool mouseDown_ = false;
    bool paused_ = false;
    bool contextLost_ = false;
    double lastFrameMs_ = -1.0;
    long long context_ = 0;
    PageListener listener_;
    FrameFunction frame_;
};

}  // namespace wobble
