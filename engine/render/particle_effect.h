// ParticleEffect: a CPU particle emitter on an object. Play() starts it (and,
// by default, every effect below it): a burst at once, then `rate` particles
// a second while it emits (for `duration` seconds, or until stopped when
// looping). StopEmitting() stops new particles while the ones already out
// live out their lives. Particles move in world space under gravity and
// drag, and change size and colour over their lives. Every setting is
// authored; the game's stock effects (confetti, damage puff, gas, sparkle,
// key burst) are prefabs of their own in the level data (effect_*.json).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event_list.h"
#include "engine/math/random.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"

namespace wobble {

// Soft: a round blob facing the camera. Square: a flat spinning card (confetti).
// Streak: a soft blob drawn long along its motion, startSize long and a
// fifth of that wide (wind, rain).
enum class ParticleShape { Soft, Square, Streak };

struct Particle {
    Vec3 position{};
    Vec3 velocity{};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;  // world units, at the start of life
    float rotation = 0.0f;  // degrees
    float spin = 0.0f;      // degrees per second
    Rgba startColor{1, 1, 1, 1};
};

class ParticleEffect : public Component {
public:
    bool playOnStart = false;
    bool looping = false;         // emit until stopped instead of for `duration`
    float duration = 1.0f;        // seconds of emission per play
    int burstCount = 0;           // particles at once on Play
    float rate = 0.0f;            // particles per second while emitting
    float lifetime = 1.0f;        // seconds
    float lifetimeVariation = 0.0f;  // fraction, +-
    float speed = 2.0f;           // world units per second
    float speedVariation = 0.0f;  // fraction, +-
    Vec3 direction{0, 1, 0};      // in the object's space
    float spreadAngle = 30.0f;    // degrees off `direction`; 180 emits every way
    float emitRadius = 0.0f;      // particles start inside this sphere
    Vec3 emitBox{};               // or, when not zero, inside this box (object space, full size)
    float startSize = 0.2f;
    float endSize = 0.0f;
    float sizeVariation = 0.0f;   // fraction, +-
    Rgba startColor{1, 1, 1, 1};
    Rgba endColor{1, 1, 1, 0};
    std::vector<Rgba> palette;    // when set, each particle's start colour is drawn from it
    float gravity = 0.0f;         // times 9.81 downwards
    float drag = 0.0f;            // fraction of velocity lost per second
    float spin = 0.0f;            // degrees per second, either way
    ParticleShape shape = ParticleShape::Soft;
    bool additive = false;
    int maxParticles = 200;
    int seed = 1;

    // Raised each time this effect starts to play (each of its children
    // raises its own), for whoever wants to hear of it.
    EventList<ParticleEffect&> PlayEvent;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void Play(bool withChildren = true);
    void StopEmitting(bool withChildren = true);
    // Stops emitting and removes every particle.
    void Clear(bool withChildren = true);
    // Advances the effect by dt seconds (the frame update does this).
    void Simulate(float dt);

    bool isEmitting() const { return emitting_; }
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Size and colour of a particle now.
    float SizeOf(const Particle& p) const;
    Rgba ColorOf(const Particle& p) const;

private:
    void PlaySelf();
    void Emit(int count);

    std::vector<Particle> particles_;
    Random rng_;
    float emitClock_ = 0.0f;     // seconds since Play
    float emitBudget_ = 0.0f;    // fractional particles owed by `rate`
    bool emitting_ = false;
};

}  // namespace wobble
