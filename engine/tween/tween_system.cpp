/*
 * Runs timed changes of transforms, UI alpha, colour and fill, and plain values passed to a
 * setter, from a pool of reused slots. A starter fills a slot and returns a handle, whose chained
 * setters adjust the slot until the play begins. Step then counts down the delay, has Capture read
 * the start value once, turns elapsed time into eased progress and has Apply write the result to
 * the target. Ending has two stages: Finish marks the slot killed, and Release returns it to the
 * pool, which waits until the end of a running pass so that the active list keeps its order and
 * length under the loop.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/portable_trig.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"

namespace wobble {

namespace {

// The end is returned as given because the formula can round away from it: from 1e8 to 1, the
// float difference is -1e8 and the sum gives 0.
float Lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }

// Spherical interpolation that, unlike Quat::Slerp, follows back and bounce
// curves past the ends. Both rotations are on the same hemisphere already.
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    if (t == 1.0f) return b;
    float d = Quat::Dot(a, b);
    // Close to parallel, the sine of the angle nears 0 and the weights below would divide by it,
    // so the components are blended straight and normalized.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.Normalized();
    }
    d = std::fmin(d, 1.0f);
    float th = mathf::Acos(d);
    float s = mathf::Sin(th);
    // Past the end the weights change sign rather than stop: at t = 1.1, wa is sin(-0.1 * th) / s,
    // which carries the turn beyond b.
    float wa = mathf::Sin((1.0f - t) * th) / s;
    float wb = mathf::Sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

// Zero, negative, infinite and NaN durations all become 0, which Step treats as a play that is
// over at once.
float SafeDuration(float d) { return std::isfinite(d) && d > 0.0f ? d : 0.0f; }

}  // namespace

// --- handle ---

Tween& Tween::SetEase(Ease ease, float param) {
    // A handle whose tween has ended finds no slot here, so the call changes nothing and still
    // returns the handle for chaining. The other setters work alike.
    if (auto* s = system_ ? system_->Get(index_, generation_) : nullptr) {
        s->ease = ease;
        s->easeParam = param;
    }
    return *this;
}

// Step checks the delay before anything else, started or not, so a delay set in mid-play pauses
// the tween where it is.
Tween& Tween::SetDelay(float seconds) {
    if (auto* s = system_ ? system_->Get(index_, generation_) : nullptr) {
        s->delay = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    }
    return *this;
}

// Capture reads this flag once, when the play begins; changing it later has no effect on the end
// value.
Tween& Tween::SetRelative(bool relative) {
    if (auto* s = system_ ? system_->Get(index_, generation_) : nullptr) s->relative = relative;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* s = system_ ? system_->Get(index_, generation_) : nullptr) {
        // Any negative count is stored as -1, endless, and 0 becomes 1: -5 gives -1, 0 gives 1, 3
        // stays 3.
        s->loops = loops < 0 ? -1 : std::max(loops, 1);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(TweenUpdate update) {
    if (auto* s = system_ ? system_->Get(index_, generation_) : nullptr) s->update = update;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto* s = system_ ? system_->Get(index_, generation_) : nullptr) s->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* s = system_ ? system_->Get(index_, generation_) : nullptr) s->onComplete = std::move(callback);
    return *this;
}

bool Tween::IsActive() const { return system_ != nullptr && system_->Get(index_, generation_) != nullptr; }

// The target keeps the value last applied, and onComplete does not run.
void Tween::Kill() {
    if (system_ != nullptr && system_->Get(index_, generation_) != nullptr) system_->Finish(index_, false);
}

// Jumps to the end, skipping what is left of the delay, and runs onComplete but not onUpdate. A
// tween not yet started is captured first, since Apply needs its start and end values.
void Tween::Complete() {
    if (system_ == nullptr) return;
    auto* s = system_->Get(index_, generation_);
    if (s == nullptr || !ObjectTable::IsLive(s->owner)) return;
    if (!s->started) {
        system_->Capture(*s);
        s->started = true;
    }
    // Unless the type is Restart, odd-numbered plays run forward and even ones back, so two loops
    // end at the start value and three at the end value. An endless tween has no last play and
    // goes to the end value.
    bool forward = s->loopType == LoopType::Restart || s->loops < 0 || (s->loops - 1) % 2 == 0;
    system_->Apply(*s, forward ? 1.0f : 0.0f);
    system_->Finish(index_, true);
}

// An ended tween reads 1, a live one of zero duration 0; the delay does not count, and with loops
// this is the progress of the current play.
float Tween::Progress() const {
    const auto* s = system_ ? system_->Get(index_, generation_) : nullptr;
    if (s == nullptr) return 1.0f;
    return s->duration > 0.0f ? std::min(s->elapsed / s->duration, 1.0f) : 0.0f;
}

// --- system ---

TweenSystem::TweenSystem() {
    active_.reserve(256);
    free_.reserve(256);
    finished_.reserve(64);
}

TweenSystem::~TweenSystem() = default;

TweenSystem::Slot* TweenSystem::Get(std::uint32_t index, std::uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    Slot& s = slots_[index];
    // The generation tells this use of the slot from earlier ones, and a killed slot still waiting
    // for the sweep already counts as gone.
    return (s.live && !s.killed && s.generation == generation) ? &s : nullptr;
}

const TweenSystem::Slot* TweenSystem::Get(std::uint32_t index, std::uint32_t generation) const {
    return const_cast<TweenSystem*>(this)->Get(index, generation);
}

// The target must be of the type that prop stands for, as Capture and Apply cast it back
// unchecked. The owner's id is what Step tests to learn whether the target still exists. The start
// value is not read yet, so setters chained on the handle still count.
Tween TweenSystem::Start(Prop prop, void* target, const Object& owner, const float* to, int n, float duration) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    std::uint32_t gen = s.generation;
    s = Slot();
    // The generation has to survive the reset; otherwise handles from an earlier use of the slot
    // could match the new tween.
    s.generation = gen;
    s.live = true;
    s.prop = prop;
    s.target = target;
    s.owner = owner.objectId();
    s.duration = SafeDuration(duration);
    for (int i = 0; i < n; ++i) s.to[i] = to[i];
    active_.push_back(index);
    return Tween(this, index, gen);
}

void TweenSystem::Capture(Slot& s) {
    // Used only by the transform cases; the others cast the target to their own type.
    auto* tr = static_cast<Transform*>(s.target);
    auto put3 = [&](const Vec3& v) {
        s.from[0] = v.x;
        s.from[1] = v.y;
        s.from[2] = v.z;
    };
    int n = 1;
    switch (s.prop) {
        case Prop::Position: put3(tr->position()); n = 3; break;
        case Prop::LocalPosition: put3(tr->localPosition()); n = 3; break;
        case Prop::Scale: put3(tr->localScale()); n = 3; break;
        case Prop::Rotation:
        case Prop::LocalRotation: {
            s.fromRot = s.prop == Prop::Rotation ? tr->rotation() : tr->localRotation();
            Quat e = Quat::Euler(s.to[0], s.to[1], s.to[2]);
            // A relative rotation multiplies on the right, so the turn is about the axes of the
            // starting orientation.
            s.endRot = s.relative ? (s.fromRot * e).Normalized() : e;
            // The short way round: both ends on one hemisphere.
            if (Quat::Dot(s.fromRot, s.endRot) < 0.0f) s.endRot = {-s.endRot.x, -s.endRot.y, -s.endRot.z, -s.endRot.w};
            return;
        }
        case Prop::GroupAlpha: s.from[0] = static_cast<PanelGroup*>(s.target)->alpha; break;
        case Prop::GraphicAlpha: s.from[0] = static_cast<Graphic*>(s.target)->color.a; break;
        case Prop::GraphicColor: {
            const Rgba& c = static_cast<Graphic*>(s.target)->color;
            s.from[0] = c.r;
            s.from[1] = c.g;
            s.from[2] = c.b;
            s.from[3] = c.a;
            n = 4;
            break;
        }
        case Prop::Fill: s.from[0] = static_cast<Image*>(s.target)->fillAmount; break;
        case Prop::Value: break;  // `from` was given
    }
    // With a start of 2 and a given 3, a relative tween ends at 5 and an absolute one at 3.
    for (int i = 0; i < n; ++i) s.end[i] = s.relative ? s.from[i] + s.to[i] : s.to[i];
    if (s.prop == Prop::Value && !s.relative) s.end[0] = s.to[0];
}

// Back curves take e below 0 or above 1, and the written value overshoots with it.
void TweenSystem::Apply(Slot& s, float e) {
    auto* tr = static_cast<Transform*>(s.target);
    auto v3 = [&]() { return Vec3{Lerp(s.from[0], s.end[0], e), Lerp(s.from[1], s.end[1], e), Lerp(s.from[2], s.end[2], e)}; };
    switch (s.prop) {
        case Prop::Position: tr->SetPosition(v3()); break;
        case Prop::LocalPosition: tr->SetLocalPosition(v3()); break;
        case Prop::Scale: tr->SetLocalScale(v3()); break;
        case Prop::Rotation:
        case Prop::LocalRotation: {
            Quat q;
            // Scaling the angles keeps turns of any size, which an end quaternion cannot: for a y
            // angle of 720, e = 0.5 passes 360 to Euler. This mode ignores endRot, and so the
            // relative flag too.
            if (s.rotateMode == RotateMode::AddEulerLocal) {
                q = (s.fromRot * Quat::Euler(s.to[0] * e, s.to[1] * e, s.to[2] * e)).Normalized();
            } else {
                q = SlerpUnclamped(s.fromRot, s.endRot, e);
            }
            if (s.prop == Prop::Rotation) {
                tr->SetRotation(q);
            } else {
                tr->SetLocalRotation(q);
            }
            break;
        }
        case Prop::GroupAlpha: static_cast<PanelGroup*>(s.target)->alpha = Lerp(s.from[0], s.end[0], e); break;
        case Prop::GraphicAlpha: static_cast<Graphic*>(s.target)->color.a = Lerp(s.from[0], s.end[0], e); break;
        case Prop::GraphicColor:
            static_cast<Graphic*>(s.target)->color = {Lerp(s.from[0], s.end[0], e), Lerp(s.from[1], s.end[1], e),
                                                      Lerp(s.from[2], s.end[2], e), Lerp(s.from[3], s.end[3], e)};
            break;
        case Prop::Fill: static_cast<Image*>(s.target)->fillAmount = Lerp(s.from[0], s.end[0], e); break;
        case Prop::Value:
            // Calling an empty std::function throws, so a tween without a setter just runs its
            // time.
            if (s.setter) s.setter(Lerp(s.from[0], s.end[0], e));
            break;
    }
}

void TweenSystem::Finish(std::uint32_t index, bool runCallback) {
    Slot& s = slots_[index];
    if (!s.live || s.killed) return;
    // Set before the callback, so inside it the tween's own handle is already inactive and cannot
    // complete it a second time.
    s.killed = true;
    if (runCallback && s.onComplete) {
        // Move it out: the callback may start tweens that reuse pool slots.
        std::function<void()> done = std::move(s.onComplete);
        s.onComplete = nullptr;
        done();
    }
    // During a pass the slot stays in active_, as erasing it would shift the entries Step has yet
    // to visit.
    if (!stepping_) Release(index);
}

void TweenSystem::Release(std::uint32_t index) {
    Slot& s = slots_[index];
    s.live = false;
    s.killed = false;
    // Outdates the handles of the use that just ended; on wrapping round, 0 is skipped.
    s.generation += 1;
    if (s.generation == 0) s.generation = 1;
    // Dropping the functions here also frees whatever they captured, rather than holding it until
    // the slot is reused.
    s.setter = nullptr;
    s.onUpdate = nullptr;
    s.onComplete = nullptr;
    s.target = nullptr;
    // The index must be in active_. Erasing in place, not swapping with the last, keeps the tweens
    // running in the order they were started.
    active_.erase(std::find(active_.begin(), active_.end(), index));
    free_.push_back(index);
}

void TweenSystem::Step(TweenUpdate which, float dt) {
    // Written as a negation so that NaN becomes 0 as well as negative steps.
    if (!(dt >= 0.0f)) dt = 0.0f;
    stepping_ = true;
    // Tweens started by callbacks during this pass wait for the next one.
    const std::size_t count = active_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = active_[i];
        Slot& s = slots_[index];
        if (!s.live || s.killed || s.update != which) continue;
        if (!ObjectTable::IsLive(s.owner)) {
            s.killed = true;  // the target is gone: end without a word
            continue;
        }
        float t = dt;
        // Time left over from the delay goes into the play: with a delay of 0.1 and a step of
        // 0.25, t becomes 0.15.
        if (s.delay > 0.0f) {
            s.delay -= t;
            if (s.delay > 0.0f) continue;
            t = -s.delay;
            s.delay = 0.0f;
        }
        if (!s.started) {
            // Captured only once the delay is over, so the tween starts from the value the target
            // has by then.
            Capture(s);
            s.started = true;
        }
        s.elapsed += t;
        bool done = false;
        // With no duration, a tween with a loop count finishes now, while an endless one stays
        // live and is applied at progress 1 in each pass.
        if (s.duration <= 0.0f) {
            s.loopsDone = s.loops < 0 ? 0 : s.loops;
            done = s.loops >= 0;
            s.elapsed = 0.0f;
        } else if (s.elapsed >= s.duration) {
            // One long step may pass several plays: with duration 0.5 and elapsed 1.3, passed is 2
            // and 0.3 is carried into the third play.
            double passed = std::floor(static_cast<double>(s.elapsed) / static_cast<double>(s.duration));
            if (s.loops >= 0 && static_cast<double>(s.loopsDone) + passed >= static_cast<double>(s.loops)) {
                s.loopsDone = s.loops;
                done = true;
            } else {
                // Endless tweens keep only the play's parity, so the count never overflows.
                long long p = static_cast<long long>(std::fmin(passed, 1e9));
                s.loopsDone = s.loops < 0 ? static_cast<int>((s.loopsDone + p) % 2) : s.loopsDone + static_cast<int>(p);
                s.elapsed -= static_cast<float>(passed * static_cast<double>(s.duration));
                // Rounding in the subtraction can leave the remainder just outside the play, so it
                // is brought back to the start.
                if (s.elapsed < 0.0f || s.elapsed >= s.duration) s.elapsed = 0.0f;
            }
        }
        float eased;
        if (done) {
            bool forward = s.loopType == LoopType::Restart || (s.loops - 1) % 2 == 0;
            // The last value is exactly 1 or 0 rather than a result of the curve, so the target
            // lands on its end or start value.
            eased = forward ? 1.0f : 0.0f;
        } else {
            float p = s.duration > 0.0f ? s.elapsed / s.duration : 1.0f;
            bool forward = s.loopType == LoopType::Restart || s.loopsDone % 2 == 0;
            // Backward plays run the curve on 1 - p, retracing the forward path instead of easing
            // afresh from the other end.
            eased = Evaluate(s.ease, forward ? p : 1.0f - p, s.easeParam);
        }
        Apply(s, eased);
        if (s.onUpdate) s.onUpdate();
        // If onUpdate has killed the tween, Finish returns at once and onComplete does not run.
        if (done) Finish(index, true);
    }
    stepping_ = false;
    // Sweep the ended tweens back into the pool.
    for (std::size_t i = 0; i < active_.size();) {
        Slot& s = slots_[active_[i]];
        if (s.killed) {
            // Release moves the next entry into place i, so i advances only past a tween that is
            // kept.
            Release(active_[i]);
        } else {
            ++i;
        }
    }
}

// Ends the tweens without running onComplete. Called from a callback, it marks those active now;
// one started later in the same pass lives on.
void TweenSystem::KillAll() {
    if (stepping_) {
        for (std::uint32_t index : active_) slots_[index].killed = true;  // swept when the pass ends
        return;
    }
    while (!active_.empty()) {
        slots_[active_.back()].killed = true;
        Release(active_.back());
    }
}

// --- starters ---

Tween TweenSystem::Move(Transform& t, Vec3 to, float duration) {
    float v[3] = {to.x, to.y, to.z};
    return Start(Prop::Position, &t, t.gameObject(), v, 3, duration);
}

Tween TweenSystem::MoveLocal(Transform& t, Vec3 to, float duration) {
    float v[3] = {to.x, to.y, to.z};
    return Start(Prop::LocalPosition, &t, t.gameObject(), v, 3, duration);
}

Tween TweenSystem::Rotate(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    float v[3] = {euler.x, euler.y, euler.z};
    Tween h = Start(Prop::Rotation, &t, t.gameObject(), v, 3, duration);
    // Set after Start, which resets the slot; nothing reads the mode before the first Apply.
    slots_[h.index_].rotateMode = mode;
    return h;
}

Tween TweenSystem::RotateLocal(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    float v[3] = {euler.x, euler.y, euler.z};
    Tween h = Start(Prop::LocalRotation, &t, t.gameObject(), v, 3, duration);
    slots_[h.index_].rotateMode = mode;
    return h;
}

Tween TweenSystem::Scale(Transform& t, Vec3 to, float duration) {
    float v[3] = {to.x, to.y, to.z};
    return Start(Prop::Scale, &t, t.gameObject(), v, 3, duration);
}

Tween TweenSystem::Scale(Transform& t, float uniform, float duration) { return Scale(t, Vec3{uniform, uniform, uniform}, duration); }

Tween TweenSystem::Alpha(PanelGroup& group, float to, float duration) {
    return Start(Prop::GroupAlpha, &group, group, &to, 1, duration);
}

Tween TweenSystem::Alpha(Graphic& graphic, float to, float duration) {
    return Start(Prop::GraphicAlpha, &graphic, graphic, &to, 1, duration);
}

// Also drives the alpha, so if an Alpha tween runs on the same graphic in a pass, the one started
// later writes last.
Tween TweenSystem::Color(Graphic& graphic, Rgba to, float duration) {
    float v[4] = {to.r, to.g, to.b, to.a};
    return Start(Prop::GraphicColor, &graphic, graphic, v, 4, duration);
}

Tween TweenSystem::Fill(Image& image, float to, float duration) { return Start(Prop::Fill, &image, image, &to, 1, duration); }

// There is no target to read or write: the start is given here, and the owner serves only to end
// the tween when it is gone.
Tween TweenSystem::Value(const Object& owner, float from, float to, float duration, std::function<void(float)> setter) {
    Tween h = Start(Prop::Value, nullptr, owner, &to, 1, duration);
    Slot& s = slots_[h.index_];
    s.from[0] = from;
    s.setter = std::move(setter);
    return h;
}

}  // namespace wobble
