// The desktop platform on SDL2: a resizable, high-DPI aware portrait window
// with an OpenGL 3.3 core context, the finger list (the mouse's left button
// is finger 0, touch-screen fingers are fingers from 1 up, the arrow keys
// drive a virtual finger), frame pacing that honours the game's frame-rate
// policy and the --fps cap, rumble for haptic pulses where a device has it,
// and the per-user data folder. F11 or Alt+Enter toggles full screen; Escape
// or closing the window quits. Nothing here leaks SDL into other code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace wobble {

struct SdlWindowOptions {
    int width = 540;   // window size in screen points
    int height = 960;
    bool fullscreen = false;
    std::string title = "Wobble";
};

class SdlPlatform : public Platform {
public:
    // Opens the window and its GL context (current on return); null with a reason.
    static std::unique_ptr<SdlPlatform> Create(const SdlWindowOptions& options, std::string& error);
    ~SdlPlatform() override;

    void PollEvents() override;
    const std::vector<Finger>& fingers() const override;
    int screenWidth() const override;   // drawable pixels
    int screenHeight() const override;
    bool quitRequested() const override;
    bool headless() const override { return false; }
    void SetFramePolicy(const FramePolicy& policy) override;
    void Haptic(HapticPulse pulse) override;

    // Ends a frame: shows it, then waits as long as the frame rate asks.
    void Present();
    // At most this many frames a second whatever the game asks (0: no cap).
    void SetFrameRateCap(int framesPerSecond);
    // Wall-clock seconds since the previous call (the first call: 1/60).
    float TakeFrameDelta();
    void ToggleFullscreen();

    // Every finger change as the platform reads it: (finger id, pixels, kind 0 down / 1 move / 2 up).
    using FingerListener = std::function<void(int id, float x, float y, int kind)>;
    void SetFingerListener(FingerListener listener);

    // --- hooks for the editor's panels (which must not include SDL) ---
    // Sees every event first, as a pointer to the SDL event.
    using EventHook = std::function<void(const void* sdlEvent)>;
    void SetEventHook(EventHook hook);
    // While set, the mouse starts no finger (a drag already under way goes
    // on) and the keyboard drives no finger and quits nothing: the panels
    // have them.
    void SetPointerBlocked(bool blocked);
    void SetKeyboardBlocked(bool blocked);
    // Whether Escape quits (the game's way; the editor uses Escape itself).
    void SetEscapeQuits(bool quits);
    // Takes back a request to quit (the editor asks about unsaved edits first).
    void CancelQuit();
    void* nativeWindow() const;     // SDL_Window*
    void* nativeGlContext() const;  // SDL_GLContext
    // Window size in screen points (the panels' coordinates).
    int windowWidth() const;
    int windowHeight() const;
    void SetWindowTitle(const std::string& title);

    // SDL's per-user folder for the game, or empty when there is none.
    static std::string PrefPath();

private:
    SdlPlatform();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wobble
