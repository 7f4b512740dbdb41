#include "game/input/input_manager.h"

#include "engine/core/fields/component_registry.h"
#include "engine/platform/platform.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {

WOBBLE_COMPONENT(InputManager) { t.Field("frameDeltaSmoothing", &InputManager::frameDeltaSmoothing); }

void InputManager::OnCreate() {
    MonoSingleton<InputManager>::OnCreate();
    if (Platform* p = world().Get<Platform>()) p->SetMultiTouchEnabled(true);
    hasFinger_ = false;
    touchState = TouchState::None;
    touchData = {};
    initialTouchPos = {};
    trailingTouchPos = {};
}

float InputManager::ScreenWidth() const {
    const Platform* p = world().Get<Platform>();
    int w = p ? p->screenWidth() : 0;
    return w > 0 ? static_cast<float>(w) : 1.0f;
}

bool InputManager::ReadFinger(Vec3& pixels) const {
    const Platform* p = world().Get<Platform>();
    if (!hasFinger_ || p == nullptr) return false;
    for (const Finger& f : p->fingers()) {
        if (f.id == activeFinger_) {
            pixels = {f.position.x, f.position.y, 0.0f};
            return true;
        }
    }
    return false;
}

TouchData InputManager::GenerateTouchData() const {
    Vec3 px;
    if (!ReadFinger(px)) return {};
    float w = ScreenWidth();
    TouchData d;
    d.initialPos = initialTouchPos;
    d.currentPos = {px.x / w, px.y / w, 0.0f};
    d.absoluteDelta = d.currentPos - initialTouchPos;
    d.frameDelta = d.currentPos - trailingTouchPos;
    return d;
}

const Finger* InputManager::TrackedFingerEnded() const {
    const Platform* p = world().Get<Platform>();
    if (!hasFinger_ || p == nullptr) return nullptr;
    for (const Finger& f : p->fingers()) {
        if (f.id == activeFinger_ && f.ended) return &f;
    }
    return nullptr;
}

void InputManager::BeginTouch(const Finger& f) {
    activeFinger_ = f.id;
    hasFinger_ = true;
    touchState = TouchState::Start;
    fingerScreenPos = {f.position.x, f.position.y, 0.0f};
    float w = ScreenWidth();
    initialTouchPos = {f.position.x / w, f.position.y / w, 0.0f};
    trailingTouchPos = initialTouchPos;
    touchData = GenerateTouchData();
    TouchStartEvent.Raise(touchData);
}

void InputManager::EndTouch(const Finger& ended) {
    touchData = GenerateTouchData();
    fingerScreenPos = {ended.position.x, ended.position.y, 0.0f};
    hasFinger_ = false;
    touchState = TouchState::End;
    TouchEndEvent.Raise(touchData);
}

void InputManager::OnPointerDown() {
    // A tracked finger lifted in this very frame whose release has not reached
    // us yet (it was taken from the start screen, so its release goes there)
    // ends first; the new press then starts afresh instead of being swallowed.
    if (const Finger* lifted = TrackedFingerEnded()) EndTouch(*lifted);
    if (hasFinger_) return;  // a second finger never replaces or joins the first
    const Platform* p = world().Get<Platform>();
    if (p == nullptr) return;
    // The first finger on the screen; one lifted in this very frame counts only
    // when it also went down in it (a tap shorter than a frame).
    const Finger* first = nullptr;
    for (const Finger& f : p->fingers()) {
        if (!f.ended) {
            first = &f;
            break;
        }
    }
    if (first == nullptr) {
        for (const Finger& f : p->fingers()) {
            if (f.began) {
                first = &f;
                break;
            }
        }
    }
    if (first == nullptr) return;  // a pointer that is not a finger
    BeginTouch(*first);
}

bool InputManager::TakeFingerAlreadyDown() {
    const Platform* p = world().Get<Platform>();
    if (hasFinger_ || p == nullptr) return false;
    for (const Finger& f : p->fingers()) {
        if (!f.ended) {
            BeginTouch(f);
            return true;
        }
    }
    return false;
}

void InputManager::OnUpdate() {
    switch (touchState) {
        case TouchState::End:
            touchState = TouchState::None;
            touchData = {};
            return;
        case TouchState::None:
            return;
        case TouchState::Start:
            touchState = TouchState::Continue;
            [[fallthrough]];
        case TouchState::Continue: {
            // Lifted without a release from the touch surface (a finger taken
            // from the start screen): it ends here, as a release would end it.
            if (const Finger* lifted = TrackedFingerEnded()) {
                EndTouch(*lifted);
                return;
            }
            Vec3 px;
            if (ReadFinger(px)) fingerScreenPos = px;
            touchData = GenerateTouchData();
            TouchContinueEvent.Raise(touchData);
            if (frameDeltaSmoothing > 0.0f) {
                trailingTouchPos = TarvoUtilities::Decay(trailingTouchPos, touchData.currentPos, 1.0f / frameDeltaSmoothing,
                                                         world().time().deltaTime);
            } else {
                trailingTouchPos = touchData.currentPos;
            }
            return;
        }
    }
}

void InputManager::OnPointerUp() {
    // The first finger that is the tracked one and whose touch has ended; a
    // lifted finger that is not tracked changes nothing.
    if (const Finger* ended = TrackedFingerEnded()) EndTouch(*ended);
}

}  // namespace wobble
