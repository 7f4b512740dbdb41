/*
 * Changes to the count after loading go through SetResource, which stores the number, redraws it,
 * marks it for saving and raises the immediate event; OnUpdate later turns the mark into a
 * settings write and the delayed event. Currency that flies in is credited when its clone lands,
 * while an animated spend lowers the count before its clone takes off. The number on screen
 * (`shown_`) is kept apart from the count, so the digits can trail behind while a spend runs down.
 * OnCreate loads the count, and OnStart then settles the camera that turns level positions into
 * screen positions.
 */
#include "game/ui/resource_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/portable_trig.h"
#include "engine/math/random.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/core/feedback.h"
#include "game/input/camera_manager.h"

namespace wobble {

// A new currency needs an entry here, in the enum and in ResourceTypeName; without the last, its
// number would end up in the settings key, as in "t_3_count".
WOBBLE_ENUM(ResourceType, {"Gold", 0}, {"Diamond", 1}, {"Money", 2});

WOBBLE_COMPONENT(ResourceController) {
    t.Field("resourceType", &ResourceController::resourceType);
    t.Field("resourceIcon", &ResourceController::resourceIcon);
    t.Field("resourceCountText", &ResourceController::resourceCountText);
    t.Field("creditSound", &ResourceController::creditSound);
    t.Field("mainCam", &ResourceController::mainCam);
    t.Field("overrideStartingCount", &ResourceController::overrideStartingCount);
    t.Field("editorStartingCount", &ResourceController::editorStartingCount);
}

void ResourceController::OnCreate() {
    // Built once from the type, so the type has to be set before create. Two counters of one type
    // would share this key, and the last to save would win.
    saveName = "t_" + ResourceTypeName(resourceType) + "_count";
    SettingsStore* store = world().Get<SettingsStore>();
    // A value of another kind under the key reads as missing.
    if (store != nullptr && store->HasInt(saveName)) {
        resourceCount = store->GetInt(saveName, 0);
    } else {
        // Nothing stored yet: the count keeps its initial value and is written at the first save,
        // so the key exists from then on.
        needsSave = true;
    }
    if (world().runningInEditor() && overrideStartingCount) {
        // Replaces a loaded count too, and is then saved over it.
        resourceCount = editorStartingCount;
        needsSave = true;
    }
    // UpdateText writes without comparing. ShowNumber would skip a count of 0, because `shown_`
    // starts at 0, and the authored text would stay.
    UpdateText();
}

void ResourceController::OnStart() {
    // The camera manager's main camera; a test scene without one may author
    // the camera, or the first active camera in the loaded scenes serves.
    if (CameraManager* cams = CameraManager::instance.get(); cams != nullptr && cams->mainCam) mainCam = cams->mainCam;
    // If no camera is found here either, mainCam stays empty and ToScreen answers with the middle
    // of the screen.
    if (!mainCam) {
        for (Camera* c : world().FindComponents<Camera>()) {
            if (c->IsActiveAndEnabled()) {
                mainCam = Ref<Camera>(c);
                break;
            }
        }
    }
}

namespace {

// The animated spend's count-down lasts as long as its flight.
constexpr float kRollSeconds = 0.5f;
// Credits closer together than this climb in pitch, a step each, up to the cap.
constexpr double kTickRunGap = 0.25;
// With the cap of 12 steps the highest pitch is 1 + 12 * 0.025 = 1.3.
constexpr float kTickPitchStep = 0.025f;
constexpr int kTickRunCap = 12;

}  // namespace

void ResourceController::OnUpdate() {
    // The roll touches the digits alone; resourceCount already holds the final value, so a save in
    // the middle of a roll writes the right number.
    if (rolling_) {
        rollElapsed_ += world().time().deltaTime;
        float t = std::fmin(rollElapsed_ / kRollSeconds, 1.0f);
        if (t >= 1.0f) {
            rolling_ = false;
            UpdateText();
        } else {
            // Ease out: the digits run fast at first and settle on the count.
            float e = 1.0f - (1.0f - t) * (1.0f - t);
            // Doubles hold every int exactly, and the difference of two ints cannot overflow in
            // them. From 100 to 40 at t = 0.5, e is 0.75 and the text shows 55.
            double from = rollFrom_, to = resourceCount;
            ShowNumber(static_cast<int>(std::lround(from + (to - from) * static_cast<double>(e))));
        }
    }
    float now = world().time().time;
    // Game time stands still while frozen (time scale 0): a save waits for it
    // to move again, however long ago the last one was.
    if (!needsSave || !(lastSaveTimestamp < now) || !(world().time().deltaTime > 0.0f)) return;
    // Changes inside the window are gathered into one write: after a save at 3.0 the next waits
    // until the time is past 3.2.
    lastSaveTimestamp = now + 0.2f;
    // Cleared before the event goes out, so a listener that changes the count sets it again and
    // gets a save of its own.
    needsSave = false;
    if (SettingsStore* store = world().Get<SettingsStore>()) store->SetInt(saveName, resourceCount);
    ResourceChangedDelayedEvent.Raise(resourceCount);
}

void ResourceController::ShowNumber(int n) {
    // Spares building a string on frames where the rounded number has not moved. It relies on
    // `shown_` matching the text, so both are set together.
    if (n == shown_) return;
    shown_ = n;
    if (resourceCountText) resourceCountText->text = std::to_string(n);
}

void ResourceController::UpdateText() {
    shown_ = resourceCount;
    if (resourceCountText) resourceCountText->text = std::to_string(resourceCount);
}

void ResourceController::PlayCreditSound() {
    const double now = world().time().preciseTime;
    // Ticks at 0, 0.1 and 0.2 s play at 1, 1.025 and 1.05; a gap of 0.25 s or more starts again at
    // 1. The first tick is plain too, since lastTick_ starts far in the past.
    tickRun_ = now - lastTick_ < kTickRunGap ? std::min(tickRun_ + 1, kTickRunCap) : 0;
    lastTick_ = now;
    Feedback::Sound(world(), creditSound, 1.0f, 1.0f + kTickPitchStep * static_cast<float>(tickRun_));
}

void ResourceController::SetResource(int count) {
    int old = resourceCount;
    resourceCount = count;
    rolling_ = false;  // any change shows the count at once
    UpdateText();
    needsSave = true;
    // Raised last, when count, text and save mark already agree, so a listener can read the
    // counter. It is raised even if the new count equals the old one.
    ResourceChangedEvent.Raise(old, resourceCount);
}

// Counts wrap like the 32-bit integers they are; no bound is applied.
static int WrapAdd(int a, int b) {
    // Added as unsigned because signed overflow is undefined in C++: 2147483647 + 1 comes out as
    // -2147483648.
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// Changes the count without the green flash and the icon's bump that AddResource adds.
void ResourceController::ModifyResource(int amount) { SetResource(WrapAdd(resourceCount, amount)); }

void ResourceController::AddResource(int amount) {
    SetResource(WrapAdd(resourceCount, amount));
    AnimateIconAndText();
}

void ResourceController::AnimateIconAndText() {
    TweenSystem* tw = world().Get<TweenSystem>();
    if (tw == nullptr) return;
    if (resourceCountText) {
        // Jumps to green and fades to white, so the label ends up white whatever colour it had
        // before.
        resourceCountText->color = {0.0f, 1.0f, 0.0f, 1.0f};
        tw->Color(*resourceCountText, Rgba::White(), 0.5f);
    }
    if (resourceIcon) {
        Transform& icon = resourceIcon->transform();
        // Back to full size first, because another credit can land while the last bump is still
        // running.
        icon.SetLocalScale({1.0f, 1.0f, 1.0f});
        tw->Scale(icon, 0.55f, 0.05f).SetEase(Ease::OutCubic).OnComplete([tw, &icon] {
            // Sets the small size exactly before growing back; OutBack then overshoots 1 a little
            // and settles on it.
            icon.SetLocalScale({0.55f, 0.55f, 0.55f});
            tw->Scale(icon, 1.0f, 0.2f).SetEase(Ease::OutBack, 2.0f);
        });
    }
}

Vec3 ResourceController::TargetOnScreen(GameObject& target) const {
    // An element of the counter's own overlay is placed in screen pixels
    // already; anything else is a place in the level, seen through the camera.
    if (resourceIcon && target.GetComponent<UiElement>() != nullptr &&
        target.transform().root() == resourceIcon->transform().root()) {
        return target.transform().position();
    }
    // Also the way for a UI element under another root, or when there is no icon to compare roots
    // with.
    return ToScreen(target.transform().position());
}

Vec3 ResourceController::ToScreen(const Vec3& worldPos) const {
    Vec2 screen = UiElement::ScreenSizeOf(world());
    if (!mainCam) return {screen.x * 0.5f, screen.y * 0.5f, 0.0f};
    return mainCam->WorldToScreenPoint(worldPos, static_cast<int>(screen.x), static_cast<int>(screen.y));
}

GameObject* ResourceController::CloneResourceIcon() {
    if (!resourceIcon) return nullptr;
    GameObject& original = resourceIcon->gameObject();
    // Last child of the icon's parent, so it is drawn over the counter's icon.
    GameObject* copy = world().Instantiate(original, original.transform().parent());
    // Starts at no size, so the caller can place the copy before it grows into view. Removing it
    // is the caller's task as well.
    copy->transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    if (TweenSystem* tw = world().Get<TweenSystem>()) tw->Scale(copy->transform(), 1.5f, 0.1f);
    return copy;
}

void ResourceController::MoveCloneAndCollect(GameObject& clone, int amount) {
    TweenSystem* tw = world().Get<TweenSystem>();
    if (tw == nullptr || !resourceIcon) return;
    Ref<ResourceController> self(this);
    // The clone shares the icon's parent, so the icon's local position is the right goal. After a
    // wait of 0.2 s and a flight of 0.5 s it lands at 0.7 s.
    tw->MoveLocal(clone.transform(), resourceIcon->transform().localPosition(), 0.5f)
        .SetEase(Ease::InOutCubic)
        .SetDelay(0.2f)
        .OnComplete([self, amount] {
            // The tween holds a Ref and checks it, since the counter may be gone by the time the
            // clone lands; the credit is then dropped.
            if (!self) return;
            // Adds to the count as it is on landing, not as it was at take-off, so several clones
            // in the air add up.
            self->SetResource(WrapAdd(self->resourceCount, amount));
            self->AnimateIconAndText();
            self->PlayCreditSound();
        });
    // Shrinks from 0.6 to 0.7 s, so the clone vanishes just as it arrives. The removal at 2 s
    // comes well after the landing.
    tw->Scale(clone.transform(), 0.0f, 0.1f).SetDelay(0.6f);
    world().Destroy(&clone, 2.0f);
}

void ResourceController::AddResource(int amount, Vec3 worldPos) {
    // The place is fixed at the moment of the call; later camera movement does not shift the
    // clone's start.
    Vec3 p = ToScreen(worldPos);
    GameObject* clone = CloneResourceIcon();
    if (clone == nullptr) return;
    clone->transform().SetPosition(p);
    MoveCloneAndCollect(*clone, amount);
}

// `amount` is the number of icons, not of currency: 10 icons with 5 per icon credit 50 in the end.
void ResourceController::AddScatteredResource(int amount, Vec3 worldPos, int resourcePerIcon) {
    if (amount <= 0) return;
    TweenSystem* tw = world().Get<TweenSystem>();
    Vec3 p = ToScreen(worldPos);
    float width = UiElement::ScreenSizeOf(world()).x;
    Random& rng = world().random();
    Ref<ResourceController> self(this);
    for (int i = 0; i < amount; ++i) {
        GameObject* clone = CloneResourceIcon();
        if (clone == nullptr || tw == nullptr) return;
        float a = rng.Range(0.0f, 360.0f) * mathf::kDeg2Rad;
        // The angle is measured from straight up: 0 degrees gives (0, 1) and 90 degrees gives (-1,
        // 0), in length 1 either way.
        Vec3 dir{-mathf::Sin(a), mathf::Cos(a), 0.0f};
        // Between a tenth and four tenths of the screen's width, so the burst keeps its look at
        // any resolution; at 1000 pixels it is 100 to 400.
        float distance = rng.Range(0.1f, 0.4f) * width;
        clone->transform().SetPosition(p);
        // The first leg takes 0.4 to 0.6 s, so the clones land one after another within about 0.2
        // s, close enough for the ticks to climb in pitch.
        float jitter = rng.Range(-0.1f, 0.1f);
        Ref<GameObject> cloneRef(clone);
        tw->Move(clone->transform(), p + dir * distance, 0.5f + jitter)
            .SetEase(Ease::OutCubic)
            .OnComplete([self, cloneRef, resourcePerIcon] {
                if (self && cloneRef) self->MoveCloneAndCollect(*cloneRef, resourcePerIcon);
            });
    }
}

bool ResourceController::SpendResource(int amount) {
    // A refusal leaves count, text and save mark untouched. Spending exactly what is there is
    // allowed and leaves 0.
    if (resourceCount < amount) return false;
    SetResource(WrapAdd(resourceCount, -amount));
    AnimateIconAndText();
    return true;
}

bool ResourceController::SpendResource(int amount, GameObject* spendTarget, SpendCallback callback) {
    // Read first, because the spend below lowers resourceCount.
    const int before = resourceCount;
    if (!SpendResource(amount)) return false;
    // The count is lowered at once (and saved); the number on screen runs
    // down to it while the icon flies out.
    rolling_ = true;
    // The roll is set up after the spend, since SetResource ends any roll and draws the new count.
    // Showing the old number again in the same call keeps the lower one from appearing early.
    rollFrom_ = before;
    rollElapsed_ = 0.0f;
    ShowNumber(before);
    StartRoutine(SpendAnimationRoutine(Ref<GameObject>(spendTarget), std::move(callback)));
    return true;
}

// The parameters are taken by value, so they live in the coroutine and stay valid across its
// waits.
Routine ResourceController::SpendAnimationRoutine(Ref<GameObject> spendTarget, SpendCallback callback) {
    GameObject* clone = CloneResourceIcon();
    if (clone == nullptr) co_return;
    Ref<GameObject> copy(clone);
    // Shrinks from 0.45 to 0.5 s, the last moment of the flight.
    if (TweenSystem* tw = world().Get<TweenSystem>()) tw->Scale(clone->transform(), 0.0f, 0.05f).SetDelay(0.45f);
    Vec3 start = resourceIcon->transform().position();
    Vec3 q = start;
    float elapsed = 0.0f;
    const float duration = 0.5f;
    while (elapsed < duration) {
        float t = elapsed / duration;
        // Looked up again on each pass, so the icon follows a moving target. If the target is
        // destroyed, `q` keeps its last known place.
        if (spendTarget) q = TargetOnScreen(*spendTarget);
        // Squaring t makes the icon start slowly: at half the time it has covered a quarter of the
        // way.
        if (copy) copy->transform().SetPosition(start + (q - start) * std::fmin(t * t, 1.0f));
        elapsed += world().time().deltaTime;
        co_await NextFrame();
    }
    // The loop ends without drawing t = 1, so the icon is put on the target here and stays for one
    // frame.
    if (spendTarget) q = TargetOnScreen(*spendTarget);
    if (copy) copy->transform().SetPosition(q);
    co_await NextFrame();
    if (copy) {
        copy->SetActive(false);
        world().Destroy(copy.get(), 0.1f);
    }
    // The callback may be empty, and the target it receives is null if it was destroyed during the
    // flight.
    if (callback) callback(spendTarget.get());
}

}  // namespace wobble
