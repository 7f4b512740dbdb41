/*
 * Finds the opacity and press permission of one object by walking from it up through its ancestors
 * on every call; nothing is cached. Disabled groups are skipped in both walks.
 */
#include "engine/ui/panel_group.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"

namespace wobble {

WOBBLE_COMPONENT(PanelGroup) {
    t.Field("alpha", &PanelGroup::alpha);
    t.Field("receivesPresses", &PanelGroup::receivesPresses);
}

float PanelGroup::EffectiveAlpha(const GameObject& object) {
    float a = 1.0f;
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            // Groups multiply whether they share an object or sit on different levels: 0.5 under
            // 0.5 gives 0.25.
            if (auto* g = dynamic_cast<const PanelGroup*>(c.get()); g != nullptr && g->enabled && g->IsLive()) a *= g->alpha;
        }
    }
    return a;
}

bool PanelGroup::PressesAllowed(const GameObject& object) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            // One refusing group settles the answer; a receiving group nearer the object cannot
            // reopen it.
            if (auto* g = dynamic_cast<const PanelGroup*>(c.get()); g != nullptr && g->enabled && !g->receivesPresses) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace wobble
