#include "engine/platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace wobble {

namespace {

// A tap on a touch screen is followed by mouse events of the browser's own
// making; mouse events this soon after a touch are those and are ignored.
constexpr double kCompatMouseMs = 1000.0;

// Vibration only where the browser has it and the page has been touched:
// before a first touch browsers refuse it (and say so in the console).
EM_JS(void, wobble_vibrate, (int ms), {
    if (typeof navigator === "undefined" || !navigator.vibrate) return;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    try {
        navigator.vibrate(ms);
    } catch (e) {
    }
});

// pagehide is the last event a page surely gets (a closed tab, a reload, a
// phone that drops the page); html5.h has no callback for it.
EM_JS(void, wobble_listen_pagehide, (void* platform), {
    window.addEventListener("pagehide", function() { Module["_wobble_platform_page_event"](platform, 0); });
    window.addEventListener("pageshow", function(e) {
        if (e.persisted) Module["_wobble_platform_page_event"](platform, 1);
    });
});

EM_BOOL OnTouchEvent(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* p = static_cast<WebPlatform*>(user);
    int kind = WebPlatform::kTouchMove;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) kind = WebPlatform::kTouchStart;
    if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) kind = WebPlatform::kTouchEnd;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        p->OnTouch(kind, t.identifier, static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    }
    p->lastTouchMs = emscripten_get_now();
    return EM_TRUE;  // no scrolling, zooming, long-press menu or mouse events of the browser's making
}

EM_BOOL OnMouseEvent(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* p = static_cast<WebPlatform*>(user);
    int kind = WebPlatform::kTouchMove;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) kind = WebPlatform::kTouchStart;
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) kind = WebPlatform::kTouchEnd;
    p->OnMouse(kind, static_cast<double>(e->targetX), static_cast<double>(e->targetY), e->button == 0,
               emscripten_get_now());
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    static_cast<WebPlatform*>(user)->OnLayoutChanged();
    return EM_FALSE;
}

EM_BOOL OnOrientation(int, const EmscriptenOrientationChangeEvent*, void* user) {
    static_cast<WebPlatform*>(user)->OnLayoutChanged();
    return EM_FALSE;
}

EM_BOOL OnVisibilityEvent(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebPlatform*>(user)->OnVisibility(!e->hidden);
    return EM_FALSE;
}

// The window lost the focus (another tab or app in front): the game pauses.
EM_BOOL OnBlurEvent(int, const EmscriptenFocusEvent*, void* user) {
    static_cast<WebPlatform*>(user)->NoteFocusLost();
    return EM_FALSE;
}

EM_BOOL OnContextEvent(int type, const void*, void* user) {
    static_cast<WebPlatform*>(user)->OnContext(type == EMSCRIPTEN_EVENT_WEBGLCONTEXTLOST);
    return EM_TRUE;  // a lost context the page takes care of is given back by the browser
}

void FrameTrampoline(void* user) { static_cast<WebPlatform*>(user)->RunOneFrame(); }

}  // namespace

WebPlatform::WebPlatform(WebPlatformOptions options) : HeadlessPlatform(1, 1), options_(std::move(options)) {}

WebPlatform::~WebPlatform() {
    emscripten_html5_remove_all_event_listeners();
    if (context_ > 0) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

std::unique_ptr<WebPlatform> WebPlatform::Create(const WebPlatformOptions& options, std::string& error) {
    std::unique_ptr<WebPlatform> p(new WebPlatform(options));
    const char* canvas = p->options_.canvas.c_str();
    p->ApplyLayout();

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    // The renderer draws into a multisampled frame of its own and copies it
    // out: the page's buffer needs no alpha, depth, stencil or smoothing.
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvas, &attrs);
    if (ctx <= 0) {
        error = "this browser cannot draw the game: WebGL 2 is not available";
        return nullptr;
    }
    p->context_ = ctx;
    if (emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "the WebGL 2 context cannot be made current";
        return nullptr;
    }

    void* self = p.get();
    emscripten_set_touchstart_callback(canvas, self, EM_TRUE, OnTouchEvent);
    emscripten_set_touchmove_callback(canvas, self, EM_TRUE, OnTouchEvent);
    emscripten_set_touchend_callback(canvas, self, EM_TRUE, OnTouchEvent);
    emscripten_set_touchcancel_callback(canvas, self, EM_TRUE, OnTouchEvent);
    // The button goes down on the canvas; moves and the release are followed
    // on the whole window, so a drag that leaves the canvas still ends.
    emscripten_set_mousedown_callback(canvas, self, EM_TRUE, OnMouseEvent);
    emscripten_set_mousemove_callback(canvas, self, EM_TRUE, OnMouseEvent);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnMouseEvent);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnResize);
    emscripten_set_orientationchange_callback(self, EM_FALSE, OnOrientation);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, OnVisibilityEvent);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnBlurEvent);
    emscripten_set_webglcontextlost_callback(canvas, self, EM_FALSE, OnContextEvent);
    emscripten_set_webglcontextrestored_callback(canvas, self, EM_FALSE, OnContextEvent);
    wobble_listen_pagehide(self);
    return p;
}

Vec2 WebPlatform::ToPixels(double cssX, double cssY) const {
    const double sx = layout_.cssWidth > 0.0 ? layout_.pixelWidth / layout_.cssWidth : 1.0;
    const double sy = layout_.cssHeight > 0.0 ? layout_.pixelHeight / layout_.cssHeight : 1.0;
    // The page's y runs down, the game's up.
    return {static_cast<float>(cssX * sx), static_cast<float>(layout_.pixelHeight - cssY * sy)};
}

void WebPlatform::ApplyLayout() {
    double w = 0.0, h = 0.0;
    emscripten_get_element_css_size(options_.area.c_str(), &w, &h);
    drawScale_ = options_.fixedScale > 0.0 ? options_.fixedScale : scaler_.scale();
    layout_ = AtScale(LayOutCanvas(w, h, emscripten_get_device_pixel_ratio()), drawScale_);
    emscripten_set_element_css_size(options_.canvas.c_str(), layout_.cssWidth, layout_.cssHeight);
    emscripten_set_canvas_element_size(options_.canvas.c_str(), layout_.pixelWidth, layout_.pixelHeight);
    SetScreenSize(layout_.pixelWidth, layout_.pixelHeight);
    layoutDirty_ = false;
    scaleDirty_ = false;
}

bool WebPlatform::AnyFingerDown() const {
    // Touches waiting for this frame were placed in the pixels of the size
    // that stands now.
    if (touches_.liveCount() > 0 || mouseDown_ || changesPending()) return true;
    for (const Finger& f : fingers()) {
        if (!f.ended) return true;
    }
    return false;
}

void WebPlatform::PollEvents() {
    if (layoutDirty_ || (scaleDirty_ && !AnyFingerDown())) ApplyLayout();
    HeadlessPlatform::PollEvents();
}

void WebPlatform::OnTouch(int kind, long browserId, double cssX, double cssY) {
    Vec2 at = ToPixels(cssX, cssY);
    if (kind == kTouchStart) {
        int id = touches_.Begin(browserId);
        if (id >= 0) Press(id, at);
    } else if (kind == kTouchMove) {
        int id = touches_.Find(browserId);
        if (id >= 0) Move(id, at);
    } else {
        int id = touches_.End(browserId);
        if (id >= 0) {
            Move(id, at);
            Release(id);
        }
    }
}

void WebPlatform::OnMouse(int kind, double cssX, double cssY, bool primaryButton, double nowMs) {
    constexpr int kMouseFinger = 0;
    if (nowMs - lastTouchMs < kCompatMouseMs) return;
    if (kind == kTouchStart) {
        if (!primaryButton || mouseDown_) return;
        mouseDown_ = true;
        Press(kMouseFinger, ToPixels(cssX, cssY));
    } else if (kind == kTouchMove) {
        if (mouseDown_) Move(kMouseFinger, ToPixels(cssX, cssY));
    } else if (primaryButton && mouseDown_) {
        mouseDown_ = false;
        Release(kMouseFinger);
    }
}

void WebPlatform::Haptic(HapticPulse pulse) {
    wobble_vibrate(pulse == HapticPulse::Heavy ? 40 : 15);
}

void WebPlatform::OnVisibility(bool visible) {
    if (visible == !paused_) return;
    paused_ = !visible;
    if (!visible) {
        NoteFocusLost();  // the game comes back paused
        // Fingers on a hidden page send no ends: lift them all.
        for (const Finger& f : fingers()) {
            if (!f.ended) Release(f.id);
        }
        touches_.Clear();
        mouseDown_ = false;
        emscripten_pause_main_loop();
    } else {
        lastFrameMs_ = -1.0;  // the time away is not game time
        layoutDirty_ = true;
        scaler_.Restart();
        emscripten_resume_main_loop();
    }
    if (listener_) listener_(visible ? PageEvent::Shown : PageEvent::Hidden);
}

void WebPlatform::OnContext(bool lost) {
    contextLost_ = lost;
    if (!lost) emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
    if (listener_) listener_(lost ? PageEvent::ContextLost : PageEvent::ContextRestored);
}

void WebPlatform::StartFrames(FrameFunction frame) {
    frame_ = std::move(frame);
    lastFrameMs_ = -1.0;
    // 0 frames a second: the browser's animation frame paces the loop.
    emscripten_set_main_loop_arg(FrameTrampoline, this, 0, EM_TRUE);
    __builtin_unreachable();
}

void WebPlatform::RunOneFrame() {
    const double now = emscripten_get_now();
    const float seconds = lastFrameMs_ < 0.0 ? 1.0f / 60.0f : static_cast<float>((now - lastFrameMs_) / 1000.0);
    if (lastFrameMs_ >= 0.0 && options_.fixedScale <= 0.0 && scaler_.Observe(now - lastFrameMs_)) scaleDirty_ = true;
    lastFrameMs_ = now;
    if (frame_) frame_(seconds);
}

}  // namespace wobble

// The page-hide hook's way back into C++ (see wobble_listen_pagehide).
extern "C" EMSCRIPTEN_KEEPALIVE void wobble_platform_page_event(void* platform, int shown) {
    static_cast<wobble::WebPlatform*>(platform)->OnVisibility(shown != 0);
}
