/*
 * Finds the element under a finger and passes press and release events to components. For a finger
 * that began, Dispatch walks the object trees for a target, climbs from it to the receivers and
 * stores a record in presses_; a finger that ended looks its record up by id. The release object
 * is fixed at press time, so where the finger lifts does not matter. receivers_ is a shared
 * scratch list, refilled before handlers are called.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/ui/event_dispatcher.h"
#include "engine/ui/graphic.h"
#include "engine/ui/overlay_scaler.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_element.h"

namespace wobble {

namespace {

// A disabled group has no say; one enabled group with receivesPresses off is enough to refuse.
bool OwnGroupsAllow(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (auto* g = dynamic_cast<const PanelGroup*>(c.get()); g != nullptr && g->enabled && !g->receivesPresses) return false;
    }
    return true;
}

// Visits a parent before its children and overwrites hit on each match, so the last match wins. If
// a parent and its second child both contain the point, hit is first the parent, then the child. A
// refusal passes down in allowed, so a group deeper in the tree cannot grant presses again.
void FindTarget(GameObject& o, bool allowed, Vec2 screen, Graphic*& hit) {
    if (!o.activeInHierarchy() || o.IsDestroyRequested()) return;
    allowed = allowed && OwnGroupsAllow(o);
    if (allowed) {
        UiElement* e = o.GetComponent<UiElement>();
        if (e != nullptr) {
            for (const auto& c : o.components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (g != nullptr && g->enabled && g->pressTarget && e->ContainsScreenPoint(screen)) {
                    hit = g;
                    break;
                }
            }
        }
    }
    const auto& kids = o.transform().children();
    for (std::size_t i = 0; i < kids.size(); ++i) FindTarget(kids[i]->gameObject(), allowed, screen, hit);
}

// The nearest object at or above `from` with a receiver of kind R.
template <class R>
GameObject* FindReceiverObject(GameObject& from) {
    for (Transform* t = &from.transform(); t != nullptr; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            // The enabled flag is not looked at here, so an object whose receivers are all
            // disabled still ends the climb.
            if (dynamic_cast<R*>(c.get()) != nullptr) return &t->gameObject();
        }
    }
    return nullptr;
}

}  // namespace

void UiSystem::RegisterDispatcher(EventDispatcher& dispatcher) {
    dispatchers_.erase(std::remove_if(dispatchers_.begin(), dispatchers_.end(), [](const Ref<EventDispatcher>& d) { return !d; }),
                       dispatchers_.end());
    dispatchers_.push_back(Ref<EventDispatcher>(&dispatcher));
}

bool UiSystem::HasActiveDispatcher() const {
    for (const Ref<EventDispatcher>& d : dispatchers_) {
        if (d && d->IsActiveAndEnabled() && !d->gameObject().IsDestroyRequestedInHierarchy()) return true;
    }
    return false;
}

void UiSystem::Layout(World& world, Vec2 screenSize) {
    screen_ = screenSize;
    const auto& roots = world.roots();
    for (std::size_t i = 0; i < roots.size(); ++i) UiElement::LayoutTree(*roots[i], screenSize);
}

Graphic* UiSystem::PressTargetAt(World& world, Vec2 screen) const {
    Graphic* hit = nullptr;
    const std::vector<GameObject*>& roots = order_.Of(world);
    for (std::size_t i = 0; i < roots.size(); ++i) FindTarget(*roots[i], true, screen, hit);
    return hit;
}

void UiSystem::Dispatch(World& world, const Platform& platform) {
    Vec2 screen{static_cast<float>(platform.screenWidth()), static_cast<float>(platform.screenHeight())};
    // A zero width or height keeps the last layout.
    if (screen != screen_ && screen.x > 0.0f && screen.y > 0.0f) Layout(world, screen);
    if (!HasActiveDispatcher()) {
        // Forgotten presses get no release, even if a dispatcher is active again when the finger
        // lifts.
        presses_.clear();
        return;
    }
    // Index loop: a handler cannot change the platform's list, but stay plain.
    const std::vector<Finger>& fingers = platform.fingers();
    for (std::size_t i = 0; i < fingers.size(); ++i) {
        const Finger f = fingers[i];
        // Down comes before up, so a finger that began and ended within one frame finds its
        // record.
        if (f.began) HandleDown(world, f.id, f.position);
        if (f.ended) HandleUp(f.id, f.position);
    }
}

void UiSystem::HandleDown(World& world, int finger, Vec2 position) {
    Press press;
    press.finger = finger;
    Graphic* hit = PressTargetAt(world, position);
    if (hit != nullptr) {
        GameObject& hitObject = hit->gameObject();
        // The two climbs are separate: a press can go to a child while its release goes to the
        // parent.
        press.downObject = Ref<GameObject>(FindReceiverObject<PointerDownReceiver>(hitObject));
        press.upObject = Ref<GameObject>(FindReceiverObject<PointerUpReceiver>(hitObject));
    }
    // A finger id is pressed once at a time; a stale record is replaced.
    presses_.erase(std::remove_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.finger == finger; }),
                   presses_.end());
    presses_.push_back(press);
    GameObject* down = press.downObject.get();
    if (down == nullptr) return;
    // Collect first: a handler may add components or change the scene.
    receivers_.clear();
    for (const auto& c : down->components()) {
        if (dynamic_cast<PointerDownReceiver*>(c.get()) != nullptr && c->enabled) receivers_.push_back(c.get());
    }
    PointerEvent ev{finger, position};
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        Component* c = receivers_[i];
        // An earlier handler may have ended this component, so it is asked just before its call.
        if (c->IsLive()) dynamic_cast<PointerDownReceiver*>(c)->OnPointerDown(ev);
    }
}

void UiSystem::HandleUp(int finger, Vec2 position) {
    auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.finger == finger; });
    if (it == presses_.end()) return;
    // Copied out because erase invalidates the iterator; the record goes before any handler runs,
    // so a press is released at most once.
    Ref<GameObject> upRef = it->upObject;
    presses_.erase(it);
    GameObject* up = upRef.get();
    if (up == nullptr) return;
    receivers_.clear();
    for (const auto& c : up->components()) {
        if (dynamic_cast<PointerUpReceiver*>(c.get()) != nullptr && c->enabled) receivers_.push_back(c.get());
    }
    PointerEvent ev{finger, position};
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        Component* c = receivers_[i];
        if (c->IsLive()) dynamic_cast<PointerUpReceiver*>(c)->OnPointerUp(ev);
    }
}

}  // namespace wobble
