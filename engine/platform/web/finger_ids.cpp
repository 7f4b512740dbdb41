/*
 * Keeps a list of live touches, searched from the front, that pairs each browser identifier with
 * its small id until the touch ends.
 */
#include "engine/platform/web/finger_ids.h"

#include <algorithm>

namespace wobble {

bool FingerIds::InUse(int ours) const {
    return std::any_of(live_.begin(), live_.end(), [&](const Entry& e) { return e.ours == ours; });
}

int FingerIds::Begin(long browserId) {
    // A repeated start for a live touch gets its existing id back, so no identifier is listed
    // twice.
    if (int known = Find(browserId); known >= 0) return known;
    for (int tries = 0; tries < kMaxFingerId; ++tries) {
        int candidate = next_;
        // The cursor moves on even past an id in use; after 99 comes 1, never 0.
        next_ = next_ >= kMaxFingerId ? 1 : next_ + 1;
        if (!InUse(candidate)) {
            live_.push_back({browserId, candidate});
            return candidate;
        }
    }
    return -1;
}

int FingerIds::Find(long browserId) const {
    for (const Entry& e : live_) {
        if (e.browser == browserId) return e.ours;
    }
    return -1;
}

int FingerIds::End(long browserId) {
    auto it = std::find_if(live_.begin(), live_.end(), [&](const Entry& e) { return e.browser == browserId; });
    if (it == live_.end()) return -1;
    int ours = it->ours;
    live_.erase(it);
    return ours;
}

}  // namespace wobble
