/*
 * Works out the scale of an overlay and the order in which the scene's top objects are drawn and
 * pressed. OverlayOrder asks each top object for its sort order, found by searching its tree for a
 * scaler, and sorts only when the orders differ. The returned list belongs to the OverlayOrder and
 * is rebuilt by its next call.
 */
#include "engine/ui/overlay_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

#include "engine/core/fields/component_registry.h"

namespace wobble {

WOBBLE_COMPONENT(OverlayScaler) {
    t.Field("referenceResolution", &OverlayScaler::referenceResolution);
    t.Field("sortOrder", &OverlayScaler::sortOrder);
}

namespace {

const OverlayScaler* FirstScaler(const GameObject& o) {
    if (const OverlayScaler* s = o.GetComponent<OverlayScaler>()) return s;
    for (const Transform* child : o.transform().children()) {
        if (const OverlayScaler* s = FirstScaler(child->gameObject())) return s;
    }
    return nullptr;
}

}  // namespace

int OverlayScaler::SortOrderOf(const GameObject& top) {
    const OverlayScaler* s = FirstScaler(top);
    return s != nullptr ? s->sortOrder : 0;
}

const std::vector<GameObject*>& OverlayOrder::Of(const World& world) {
    entries_.clear();
    bool mixed = false;
    for (GameObject* r : world.roots()) {
        entries_.push_back({OverlayScaler::SortOrderOf(*r), r});
        // Comparing with the first entry is enough: if all orders equal it, the list already
        // stands in scene order.
        mixed = mixed || entries_.back().order != entries_.front().order;
    }
    if (mixed) {
        // Stable, and in place: std::stable_sort takes a buffer from the heap
        // on every call, and this runs every drawn frame over a few roots.
        for (std::size_t i = 1; i < entries_.size(); ++i) {
            Entry e = entries_[i];
            std::size_t j = i;
            // The strict comparison stops at equal orders, which keeps them in scene order: A, B,
            // C with orders 1, 0, 1 become B, A, C.
            for (; j > 0 && entries_[j - 1].order > e.order; --j) entries_[j] = entries_[j - 1];
            entries_[j] = e;
        }
    }
    roots_.clear();
    for (const Entry& e : entries_) roots_.push_back(e.root);
    return roots_;
}

float OverlayScaler::ScaleFor(Vec2 screen) const {
    // Written as negated comparisons so that NaN is refused as well as zero and negative sizes.
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) || !(screen.x > 0.0f) || !(screen.y > 0.0f)) {
        return 1.0f;
    }
    // A 1080 x 2400 screen against 540 x 960 gives the smaller of 2 and 2.5, so 2.
    float s = std::fmin(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

}  // namespace wobble
