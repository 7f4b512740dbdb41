/*
 * Runs the desktop window, its OpenGL context, its input and its frame pacing through SDL. Create
 * sets SDL up step by step, and the destructor undoes what had been opened by then. PollEvents
 * turns mouse, touch and arrow-key input into one finger list kept in Impl: each source ends in
 * Down, Move or Up, which edit the list and call the listener at once. The began and ended marks
 * last from one PollEvents to the next. Present swaps the buffers and holds the frame until its
 * deadline, while TakeFrameDelta measures time with a stamp of its own.
 */
#include "engine/platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/finger_position.h"

namespace wobble {

namespace {

// The mouse and key ids lie on either side of the touch ids, which TouchFinger keeps within 1 to
// 99, so the three sources do not move each other's fingers.
constexpr int kMouseFinger = 0;
constexpr int kKeyFinger = 100;

}  // namespace

struct SdlPlatform::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_GameController* controller = nullptr;
    SDL_Haptic* haptic = nullptr;
    std::vector<Finger> fingers;
    struct TouchId {
        SDL_FingerID sdl;
        int ours;
    };
    // Pairs SDL's touch ids with the small ids handed out here; a pair lasts from finger down to
    // finger up.
    std::vector<TouchId> touchIds;
    int nextTouch = 1;
    // The drawable size in pixels is the space of the finger list; the window size below it is in
    // screen points, the space of SDL's mouse. On a high-DPI display the two differ.
    int drawW = 540, drawH = 960;
    int winW = 540, winH = 960;
    bool quit = false;
    bool fullscreen = false;
    int cap = 0;
    int target = -1;
    // Performance counter ticks. lastPresent is the point the next frame's deadline is counted
    // from; lastDelta stays 0 until TakeFrameDelta is first called.
    Uint64 lastPresent = 0;
    Uint64 lastDelta = 0;
    FingerListener listener;
    EventHook hook;
    bool pointerBlocked = false;
    bool keyboardBlocked = false;
    bool escapeQuits = true;
    // The arrow keys' finger: down at a rest point, pushed the way the keys point.
    bool keyFingerDown = false;
    Vec2 keyRest{};

    // Scales points to pixels and flips y, as SDL counts down from the top. With a 540x960 window
    // on a 1080x1920 drawable, (270, 240) becomes (540, 1440). A window side of 0 falls back to a
    // scale of 1 instead of dividing by it.
    Vec2 FromWindow(float x, float y) const {
        float sx = winW > 0 ? static_cast<float>(drawW) / static_cast<float>(winW) : 1.0f;
        float sy = winH > 0 ? static_cast<float>(drawH) / static_cast<float>(winH) : 1.0f;
        return {x * sx, static_cast<float>(drawH) - y * sy};
    }
    // Skips ended fingers, so an id released and pressed again within one poll gets a second entry
    // beside the ended one.
    Finger* Find(int id) {
        for (Finger& f : fingers) {
            if (f.id == id && !f.ended) return &f;
        }
        return nullptr;
    }
    // A second press of an id that is still down changes nothing, so its began mark and position
    // stay as they were.
    void Down(int id, Vec2 p) {
        if (Find(id) != nullptr || !AcceptFingerPosition(p, drawW, drawH)) return;
        fingers.push_back({id, p, true, false});
        if (listener) listener(id, p.x, p.y, 0);
    }
    void Move(int id, Vec2 p) {
        if (!AcceptFingerPosition(p, drawW, drawH)) return;
        if (Finger* f = Find(id)) {
            f->position = p;
            if (listener) listener(id, p.x, p.y, 1);
        }
    }
    // The entry is only marked here; the next PollEvents removes it, so the game has a frame in
    // which to see the release. A press and release within one poll leaves a finger with both
    // marks set.
    void Up(int id) {
        if (Finger* f = Find(id)) {
            f->ended = true;
            if (listener) listener(id, f->position.x, f->position.y, 2);
        }
    }
    // Returns the id already paired with this touch. For an unknown one it makes a pair when
    // create is set, else gives -1, so a motion or release without a known press is ignored. After
    // 99 the count goes back to 1.
    int TouchFinger(SDL_FingerID sdl, bool create) {
        for (const TouchId& t : touchIds) {
            if (t.sdl == sdl) return t.ours;
        }
        if (!create) return -1;
        touchIds.push_back({sdl, nextTouch});
        int id = nextTouch;
        nextTouch = nextTouch >= 99 ? 1 : nextTouch + 1;
        return id;
    }
    void ForgetTouch(SDL_FingerID sdl) {
        touchIds.erase(std::remove_if(touchIds.begin(), touchIds.end(), [&](const TouchId& t) { return t.sdl == sdl; }),
                       touchIds.end());
    }
    void RefreshSize() {
        SDL_GetWindowSize(window, &winW, &winH);
        SDL_GL_GetDrawableSize(window, &drawW, &drawH);
    }
    // Reads held keys rather than key events, so opposite keys cancel out and count as no
    // direction. On a 540x960 drawable the finger rests at (270, 288) with a reach of 108: Right
    // alone moves it to (378, 288), and Right with Up moves it about 76 pixels along each axis,
    // the same distance in all.
    void UpdateKeyFinger() {
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        float dx = static_cast<float>((keys[SDL_SCANCODE_RIGHT] ? 1 : 0) - (keys[SDL_SCANCODE_LEFT] ? 1 : 0));
        float dy = static_cast<float>((keys[SDL_SCANCODE_UP] ? 1 : 0) - (keys[SDL_SCANCODE_DOWN] ? 1 : 0));
        bool any = dx != 0.0f || dy != 0.0f;
        if (any && !keyFingerDown) {
            keyRest = {static_cast<float>(drawW) * 0.5f, static_cast<float>(drawH) * 0.3f};
            // The press lands on the rest point and the move below follows in the same call, so
            // the listener gets the start of the drag before its pull.
            Down(kKeyFinger, keyRest);
            keyFingerDown = true;
        } else if (!any && keyFingerDown) {
            Up(kKeyFinger);
            keyFingerDown = false;
        }
        if (keyFingerDown) {
            float reach = static_cast<float>(std::min(drawW, drawH)) * 0.2f;
            float len = std::sqrt(dx * dx + dy * dy);
            Move(kKeyFinger, keyRest + Vec2{dx, dy} * (len > 0 ? reach / len : 0.0f));
        }
    }
};

SdlPlatform::SdlPlatform() : impl_(std::make_unique<Impl>()) {}

// The context goes before the window it was made for, and SDL_Quit comes last because the closing
// calls need SDL running. The null checks let this run after a Create that stopped halfway.
SdlPlatform::~SdlPlatform() {
    if (impl_->haptic != nullptr) SDL_HapticClose(impl_->haptic);
    if (impl_->controller != nullptr) SDL_GameControllerClose(impl_->controller);
    if (impl_->context != nullptr) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window != nullptr) SDL_DestroyWindow(impl_->window);
    SDL_Quit();
}

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const SdlWindowOptions& options, std::string& error) {
    // Touches are fingers of their own, not a second mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The other direction is off as well, or one click would also arrive as a touch and make two
    // fingers.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("SDL cannot start its video: ") + SDL_GetError();
        return nullptr;
    }
    // From here on an early return destroys p, which closes what is open and quits SDL; the error
    // text is copied out before that happens.
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    Impl& I = *p->impl_;
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own frame
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    I.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
    if (I.window == nullptr) {
        error = std::string("SDL cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    I.fullscreen = options.fullscreen;
    I.context = SDL_GL_CreateContext(I.window);
    if (I.context == nullptr) {
        error = std::string("SDL cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(I.window, I.context);
    SDL_GL_SetSwapInterval(1);
    // Rumble is a nicety: a missing subsystem or device just means no pulses.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) == 0) {
        for (int i = 0; i < SDL_NumJoysticks() && I.controller == nullptr; ++i) {
            if (SDL_IsGameController(i)) I.controller = SDL_GameControllerOpen(i);
        }
        // A haptic device is opened only when no controller was. One that cannot play a rumble is
        // closed again, so a non-null haptic is ready for Haptic to use.
        if (I.controller == nullptr && SDL_NumHaptics() > 0) {
            I.haptic = SDL_HapticOpen(0);
            if (I.haptic != nullptr && SDL_HapticRumbleInit(I.haptic) != 0) {
                SDL_HapticClose(I.haptic);
                I.haptic = nullptr;
            }
        }
    }
    I.RefreshSize();
    I.lastPresent = SDL_GetPerformanceCounter();
    return p;
}

const std::vector<Finger>& SdlPlatform::fingers() const { return impl_->fingers; }
int SdlPlatform::screenWidth() const { return impl_->drawW; }
int SdlPlatform::screenHeight() const { return impl_->drawH; }
bool SdlPlatform::quitRequested() const { return impl_->quit; }

void SdlPlatform::SetFingerListener(FingerListener listener) { impl_->listener = std::move(listener); }

void SdlPlatform::PollEvents() {
    Impl& I = *impl_;
    I.fingers.erase(std::remove_if(I.fingers.begin(), I.fingers.end(), [](const Finger& f) { return f.ended; }), I.fingers.end());
    for (Finger& f : I.fingers) f.began = false;
    // The size is refreshed before the events, because turning them into finger positions depends
    // on it.
    I.RefreshSize();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        // Called ahead of the two blocks below, so the hook also gets the events they drop.
        if (I.hook) I.hook(&e);
        if (I.keyboardBlocked && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT)) continue;
        // Only the press is dropped. The release has to get through, or a finger already down when
        // the block was set would never end.
        if (I.pointerBlocked && e.type == SDL_MOUSEBUTTONDOWN) continue;
        switch (e.type) {
            case SDL_QUIT:
                I.quit = true;
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE && I.escapeQuits) I.quit = true;
                if (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0)) {
                    ToggleFullscreen();
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) I.RefreshSize();
                // The player went to another window: the game pauses.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    NoteFocusLost();
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                NoteFocusLost();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    I.Down(kMouseFinger, I.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    // Motion with no button held finds no finger 0 and does nothing, so hovering
                    // is not a drag.
                    I.Move(kMouseFinger, I.FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) I.Up(kMouseFinger);
                break;
            case SDL_FINGERDOWN: {
                int id = I.TouchFinger(e.tfinger.fingerId, true);
                // SDL gives touch positions as fractions of the window with y down: a y of 0.25 on
                // a drawable 960 high becomes 720.
                I.Down(id, {e.tfinger.x * static_cast<float>(I.drawW), (1.0f - e.tfinger.y) * static_cast<float>(I.drawH)});
                break;
            }
            case SDL_FINGERMOTION: {
                int id = I.TouchFinger(e.tfinger.fingerId, false);
                if (id >= 0) I.Move(id, {e.tfinger.x * static_cast<float>(I.drawW), (1.0f - e.tfinger.y) * static_cast<float>(I.drawH)});
                break;
            }
            case SDL_FINGERUP: {
                int id = I.TouchFinger(e.tfinger.fingerId, false);
                if (id >= 0) I.Up(id);
                // Dropped after the lookup above, which still needs the pair; the next touch then
                // gets a new number even if SDL uses the same id again.
                I.ForgetTouch(e.tfinger.fingerId);
                break;
            }
            default:
                break;
        }
    }
    // Runs after the loop, as SDL updates its key state while events are pumped.
    if (!I.keyboardBlocked) I.UpdateKeyFinger();
}

void SdlPlatform::SetEventHook(EventHook hook) { impl_->hook = std::move(hook); }
void SdlPlatform::SetPointerBlocked(bool blocked) { impl_->pointerBlocked = blocked; }
void SdlPlatform::SetKeyboardBlocked(bool blocked) { impl_->keyboardBlocked = blocked; }
void SdlPlatform::SetEscapeQuits(bool quits) { impl_->escapeQuits = quits; }
void SdlPlatform::CancelQuit() { impl_->quit = false; }
void* SdlPlatform::nativeWindow() const { return impl_->window; }
void* SdlPlatform::nativeGlContext() const { return impl_->context; }
int SdlPlatform::windowWidth() const { return impl_->winW; }
int SdlPlatform::windowHeight() const { return impl_->winH; }
void SdlPlatform::SetWindowTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

void SdlPlatform::SetFramePolicy(const FramePolicy& policy) {
    // The base class keeps the policy so that framePolicy() returns it; the rest puts it into
    // effect. A vSyncCount above 1 still gives a swap interval of 1.
    Platform::SetFramePolicy(policy);
    impl_->target = policy.targetFrameRate;
    SDL_GL_SetSwapInterval(policy.vSyncCount > 0 ? 1 : 0);
    if (policy.neverSleep) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void SdlPlatform::SetFrameRateCap(int framesPerSecond) { impl_->cap = std::max(0, framesPerSecond); }

void SdlPlatform::Haptic(HapticPulse pulse) {
    Impl& I = *impl_;
    const bool heavy = pulse == HapticPulse::Heavy;
    const Uint16 strength = heavy ? 0xC000 : 0x6000;
    const Uint32 ms = heavy ? 90 : 45;
    if (I.controller != nullptr) {
        SDL_GameControllerRumble(I.controller, strength, strength, ms);
    } else if (I.haptic != nullptr) {
        SDL_HapticRumblePlay(I.haptic, heavy ? 0.75f : 0.4f, ms);
    }
}

void SdlPlatform::ToggleFullscreen() {
    Impl& I = *impl_;
    I.fullscreen = !I.fullscreen;
    SDL_SetWindowFullscreen(I.window, I.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    I.RefreshSize();
}

void SdlPlatform::Present() {
    Impl& I = *impl_;
    SDL_GL_SwapWindow(I.window);
    // The lower of the two positive rates wins: target 60 with cap 30 gives 30, and target -1 with
    // cap 30 also gives 30. With neither set, only the swap interval paces the frame.
    int fps = I.target > 0 ? I.target : 0;
    if (I.cap > 0) fps = fps > 0 ? std::min(fps, I.cap) : I.cap;
    if (fps <= 0) return;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 frameTicks = freq / static_cast<Uint64>(fps);
    // Counted from the last deadline, not from now, so waking slightly late does not add up over
    // frames. After the loop now is at least due, so the unsigned difference below cannot wrap.
    const Uint64 due = I.lastPresent + frameTicks;
    Uint64 now = SDL_GetPerformanceCounter();
    // Sleep most of the wait, then spin the last millisecond for an even pace.
    while (now < due) {
        Uint64 left = due - now;
        Uint64 ms = left * 1000 / freq;
        if (ms > 1) {
            // With 16.6 ms left, ms is 16 and the sleep 15; the spare millisecond is there because
            // SDL_Delay may wake late.
            SDL_Delay(static_cast<Uint32>(ms - 1));
        }
        now = SDL_GetPerformanceCounter();
    }
    // A late frame starts the next one from now rather than catching up.
    I.lastPresent = (now - due > frameTicks) ? now : due;
}

float SdlPlatform::TakeFrameDelta() {
    Impl& I = *impl_;
    Uint64 now = SDL_GetPerformanceCounter();
    // There is no earlier call to measure from, so one frame at 60 Hz stands in. Later results
    // have no upper limit: a long stall comes back in full.
    if (I.lastDelta == 0) {
        I.lastDelta = now;
        return 1.0f / 60.0f;
    }
    double d = static_cast<double>(now - I.lastDelta) / static_cast<double>(SDL_GetPerformanceFrequency());
    I.lastDelta = now;
    return static_cast<float>(d);
}

std::string SdlPlatform::PrefPath() {
    char* p = SDL_GetPrefPath("Wobble", "wobble");
    if (p == nullptr) return {};
    std::string s(p);
    // SDL allocated the path, so it is freed with SDL's own function once it has been copied.
    SDL_free(p);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace wobble
