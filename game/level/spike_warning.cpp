#include "game/level/spike_warning.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/level/spike_mover.h"

namespace wobble {

WOBBLE_COMPONENT(SpikeWarning) {
    t.Field("spikeMover", &SpikeWarning::spikeMover);
    t.Field("lamp", &SpikeWarning::lamp);
    t.Field("warnSeconds", &SpikeWarning::warnSeconds);
    t.Field("blinksPerSecond", &SpikeWarning::blinksPerSecond);
}

void SpikeWarning::OnCreate() {
    if (!spikeMover) {
        SpikeMover* m = gameObject().GetComponent<SpikeMover>();
        if (m == nullptr) {
            if (Transform* parent = transform().parent()) m = parent->gameObject().GetComponent<SpikeMover>();
        }
        spikeMover = m;
    }
    // The spikes are still where they were authored, at their up position:
    // the mover puts them down in its start phase.
    if (SpikeMover* m = spikeMover.get()) {
        if (GameObject* s = m->spikes.get()) downY_ = s->transform().position().y + m->spikeDepth;
    }
    ShowLamp(false);
}

void SpikeWarning::ShowLamp(bool on) {
    if (GameObject* l = lamp.get()) {
        if (l->activeSelf() != on) l->SetActive(on);
    }
}

void SpikeWarning::OnLateUpdate() {
    SpikeMover* m = spikeMover.get();
    GameObject* s = m != nullptr ? m->spikes.get() : nullptr;
    if (s == nullptr) {
        ShowLamp(false);
        return;
    }
    // Spikes that never go down are always a danger.
    if (m->spikeDepth == 0.0f) {
        secondsToRise_ = -1.0f;
        ShowLamp(true);
        return;
    }
    // Down is exactly where the fall ends; anywhere else they are rising, up or falling.
    const bool down = std::fabs(s->transform().position().y - downY_) <= 1e-3f;
    if (!down) {
        if (seenDown_) firstDown_ = false;
        seenDown_ = false;
        secondsToRise_ = -1.0f;
        ShowLamp(true);
        return;
    }
    const double now = world().time().preciseTime;
    if (!seenDown_) {
        seenDown_ = true;
        downSince_ = now;
    }
    const float stay = m->spikeDownDelay + (firstDown_ ? m->startDelay : 0.0f);
    secondsToRise_ = std::fmax(0.0f, stay - static_cast<float>(now - downSince_));
    bool lit = false;
    if (secondsToRise_ <= warnSeconds) {
        float phase = (warnSeconds - secondsToRise_) * std::fmax(blinksPerSecond, 0.0f);
        lit = phase - std::floor(phase) < 0.5f;
    }
    ShowLamp(lit);
}

}  // namespace wobble
