// ParticleEffect: a CPU particle emitter on an object. Play() starts it (and,
// by default, every effect below it); StopEmitting() stops new particles while
// the ones already out live out their lives.
#pragma once

#include "engine/core/component.h"

namespace wobble {

class ParticleEffect : public Component {
public:
    void Play(bool withChildren = true);
    void StopEmitting(bool withChildren = true);

    bool isEmitting() const { return emitting_; }
    int playCount() const { return playCount_; }

private:
    bool emitting_ = false;
    int playCount_ = 0;
};

}  // namespace wobble
