// The tweening facility: animates positions, rotations, scales, alphas,
// colours, fill amounts and plain values over time with easing curves. Start
// one from the service and chain its settings; the handle may be dropped:
//
//   TweenSystem& tw = *world().Get<TweenSystem>();
//   tw.Alpha(panelGroup, 1.0f, 0.75f);                                // out-quad by default
//   tw.Scale(icon.transform(), Vec3{0.55f, 0.55f, 0.55f}, 0.05f).SetEase(Ease::OutCubic)
//       .OnComplete([this] { ... });
//   tw.RotateLocal(halo.transform(), {0, 0, 360}, 2.0f, RotateMode::AddEulerLocal)
//       .SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
//   tw.Value(image, 0.0f, 1.0f, 0.5f, [&](float v) { ... });
//
// Settings: SetEase(ease[, overshoot or amplitude]), SetDelay(seconds),
// SetRelative() (the target is an offset from the start value), SetLoops(n or
// -1 for endless, Restart or Yoyo), SetUpdate(Frame, Physics or Unscaled),
// OnUpdate, OnComplete. The start value is read when the tween starts (after its
// delay). A tween whose target object is destroyed ends silently: no more
// writes, no completion callback. Frame tweens advance by the frame's scaled
// delta, physics tweens by the fixed step, unscaled tweens by the frame's
// wall-clock delta (they go on while the game is paused at time scale 0: the
// pause menu's own fades). Tweens live in a pool: steady play allocates nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/object_table.h"
#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"
#include "engine/tween/ease.h"

namespace wobble {

class World;
class Transform;
class PanelGroup;
class Graphic;
class Image;

enum class TweenUpdate { Frame, Physics, Unscaled };
enum class LoopType { Restart, Yoyo };
// ToEulerShortest: turn to the orientation of the target Euler angles the short
// way. AddEulerLocal: turn by the Euler angles about the object's own axes
// (360 about z is one full spin), so the path may be longer than half a turn.
enum class RotateMode { ToEulerShortest, AddEulerLocal };

class TweenSystem;

// A handle to a started tween. Cheap to copy; every call on a handle whose
// tween has ended does nothing.
class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease, float overshootOrAmplitude = -1.0f);
    Tween& SetDelay(float seconds);
    Tween& SetRelative(bool relative = true);
    // loops: how many times to play (1 = once); -1 plays for ever. With Yoyo
    // every other play runs backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetUpdate(TweenUpdate update);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);

    bool IsActive() const;
    // Ends the tween where it stands, without its completion callback.
    void Kill();
    // Jumps to the end value (of the last loop) and runs the completion callback.
    void Complete();
    // Progress 0..1 of the current play, before easing.
    float Progress() const;

private:
    friend class TweenSystem;
    Tween(TweenSystem* system, std::uint32_t index, std::uint32_t generation)
        : system_(system), index_(index), generation_(generation) {}
    TweenSystem* system_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

class TweenSystem {
public:
    TweenSystem();
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // Advances every live tween of the given kind by dt seconds.
    void Step(TweenUpdate which, float dt);

    // --- transforms ---
    Tween Move(Transform& t, Vec3 to, float duration);       // world position
    Tween MoveLocal(Transform& t, Vec3 to, float duration);  // local position
    Tween Rotate(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::ToEulerShortest);
    Tween RotateLocal(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::ToEulerShortest);
    Tween Scale(Transform& t, Vec3 to, float duration);      // local scale
    Tween Scale(Transform& t, float uniform, float duration);
    // --- overlay ---
    Tween Alpha(PanelGroup& group, float to, float duration);
    Tween Alpha(Graphic& graphic, float to, float duration);  // the colour's alpha
    Tween Color(Graphic& graphic, Rgba to, float duration);
    Tween Fill(Image& image, float to, float duration);       // fill amount
    // --- plain values: the setter receives the eased value; the tween dies with `owner` ---
    Tween Value(const Object& owner, float from, float to, float duration, std::function<void(float)> setter);

    // Ends every tween now, without callbacks (scene teardown in tests).
    void KillAll();
    std::size_t ActiveCount() const { return active_.size(); }
    std::size_t PoolSize() const { return slots_.size(); }

private:
    friend class Tween;
    enum class Prop : std::uint8_t {
        Position, LocalPosition, Rotation, LocalRotation, Scale, GroupAlpha, GraphicAlpha, GraphicColor, Fill, Value
    };
    struct Slot {
        std::uint32_t generation = 1;
        bool live = false;
        bool started = false;
        bool relative = false;
        bool killed = false;
        Prop prop = Prop::Value;
        RotateMode rotateMode = RotateMode::ToEulerShortest;
        Ease ease = Ease::OutQuad;
        LoopType loopType = LoopType::Restart;
        TweenUpdate update = TweenUpdate::Frame;
        float easeParam = -1.0f;
        void* target = nullptr;
        ObjectId owner{};
        float duration = 0.0f;
        float delay = 0.0f;
        float elapsed = 0.0f;    // within the current play
        int loops = 1;
        int loopsDone = 0;
        float from[4] = {0, 0, 0, 0};
        float to[4] = {0, 0, 0, 0};
        float end[4] = {0, 0, 0, 0};  // the resolved target (to, or from + to when relative)
        Quat fromRot{};
        Quat endRot{};
        std::function<void(float)> setter;
        std::function<void()> onUpdate;
        std::function<void()> onComplete;
    };

    Tween Start(Prop prop, void* target, const Object& owner, const float* to, int n, float duration);
    Slot* Get(std::uint32_t index, std::uint32_t generation);
    const Slot* Get(std::uint32_t index, std::uint32_t generation) const;
    void Capture(Slot& s);
    void Apply(Slot& s, float eased);
    void Finish(std::uint32_t index, bool runCallback);
    void Release(std::uint32_t index);

    std::deque<Slot> slots_;  // a deque keeps slots in place while callbacks start new tweens
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> active_;
    std::vector<std::uint32_t> finished_;
    bool stepping_ = false;
};

}  // namespace wobble
