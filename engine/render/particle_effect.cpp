#include "engine/render/particle_effect.h"

#include "engine/core/game_object.h"

namespace wobble {

void ParticleEffect::Play(bool withChildren) {
    auto apply = [](ParticleEffect& e) {
        e.emitting_ = true;
        ++e.playCount_;
    };
    if (!withChildren) {
        apply(*this);
        return;
    }
    for (ParticleEffect* e : gameObject().GetComponentsInChildren<ParticleEffect>(true)) apply(*e);
}

void ParticleEffect::StopEmitting(bool withChildren) {
    if (!withChildren) {
        emitting_ = false;
        return;
    }
    for (ParticleEffect* e : gameObject().GetComponentsInChildren<ParticleEffect>(true)) e->emitting_ = false;
}

}  // namespace wobble
