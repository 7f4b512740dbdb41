/*
 * Simulates particles on the CPU, held by value in one array. Play and OnStart lead to PlaySelf,
 * which resets the emission counters and sends the burst through Emit; after that each OnUpdate
 * runs Simulate, which first ages and moves the particles already out, then has Emit add what the
 * rate owes. Emit reads the object's pose only when a particle is born, so particles already out
 * do not follow a moving object. SizeOf and ColorOf work out the look from age and change nothing.
 */
#include "engine/render/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"

namespace wobble {

// The numbers are the enumerators' own values, so reordering ParticleShape means changing them
// here too.
WOBBLE_ENUM(ParticleShape, {"Soft", 0}, {"Square", 1}, {"Streak", 2});

WOBBLE_COMPONENT(ParticleEffect) {
    t.Field("playOnStart", &ParticleEffect::playOnStart);
    t.Field("looping", &ParticleEffect::looping);
    t.Field("duration", &ParticleEffect::duration);
    t.Field("burstCount", &ParticleEffect::burstCount);
    t.Field("rate", &ParticleEffect::rate);
    t.Field("lifetime", &ParticleEffect::lifetime);
    t.Field("lifetimeVariation", &ParticleEffect::lifetimeVariation);
    t.Field("speed", &ParticleEffect::speed);
    t.Field("speedVariation", &ParticleEffect::speedVariation);
    t.Field("direction", &ParticleEffect::direction);
    t.Field("spreadAngle", &ParticleEffect::spreadAngle);
    t.Field("emitRadius", &ParticleEffect::emitRadius);
    t.Field("emitBox", &ParticleEffect::emitBox);
    t.Field("startSize", &ParticleEffect::startSize);
    t.Field("endSize", &ParticleEffect::endSize);
    t.Field("sizeVariation", &ParticleEffect::sizeVariation);
    t.Field("startColor", &ParticleEffect::startColor);
    t.Field("endColor", &ParticleEffect::endColor);
    t.Field("palette", &ParticleEffect::palette);
    t.Field("gravity", &ParticleEffect::gravity);
    t.Field("drag", &ParticleEffect::drag);
    t.Field("spin", &ParticleEffect::spin);
    t.Field("shape", &ParticleEffect::shape);
    t.Field("additive", &ParticleEffect::additive);
    t.Field("maxParticles", &ParticleEffect::maxParticles);
    t.Field("seed", &ParticleEffect::seed);
}

void ParticleEffect::OnCreate() {
    // Clamped before the reserve, because a negative count cast to size_t would ask for an
    // enormous buffer.
    maxParticles = std::clamp(maxParticles, 0, 10000);
    particles_.reserve(static_cast<std::size_t>(maxParticles));
    // The cast through 32 bits keeps a negative seed from being sign-extended: -1 becomes
    // 4294967295. Equal seeds start equal random sequences.
    rng_.Seed(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * 2654435761u + 17u);
}

void ParticleEffect::OnStart() {
    if (playOnStart) PlaySelf();
}

void ParticleEffect::OnUpdate() { Simulate(world().time().deltaTime); }

void ParticleEffect::PlaySelf() {
    emitting_ = true;
    emitClock_ = 0.0f;
    emitBudget_ = 0.0f;
    Emit(burstCount);
    // Raised last, so a listener finds the effect already emitting and its burst already out.
    PlayEvent.Raise(*this);
}

void ParticleEffect::Play(bool withChildren) {
    if (!withChildren) {
        PlaySelf();
        return;
    }
    // Calls PlaySelf rather than Play, so the walk down the tree happens once and nested effects
    // are not started again by each effect above them.
    for (ParticleEffect* e : gameObject().GetComponentsInChildren<ParticleEffect>(true)) e->PlaySelf();
}

void ParticleEffect::StopEmitting(bool withChildren) {
    if (!withChildren) {
        emitting_ = false;
        return;
    }
    for (ParticleEffect* e : gameObject().GetComponentsInChildren<ParticleEffect>(true)) e->emitting_ = false;
}

void ParticleEffect::Clear(bool withChildren) {
    if (!withChildren) {
        // Emission has to end as well, or the next Simulate could fill the emptied array again.
        emitting_ = false;
        particles_.clear();
        return;
    }
    for (ParticleEffect* e : gameObject().GetComponentsInChildren<ParticleEffect>(true)) {
        e->emitting_ = false;
        e->particles_.clear();
    }
}

void ParticleEffect::Emit(int count) {
    const Vec3 origin = transform().position();
    const Quat rot = transform().rotation();
    Vec3 axis = direction.SqrMagnitude() > 1e-10f ? direction.Normalized() : Vec3{0, 1, 0};
    // A frame around the emission axis to turn the cone's random offsets.
    Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    // The helper is y unless the axis lies within about 26 degrees of it, so this cross product
    // stays well away from zero length. The bitangent needs no normalizing, being the product of
    // two perpendicular unit vectors.
    Vec3 tangent = Vec3::Cross(helper, axis).Normalized();
    Vec3 bitangent = Vec3::Cross(axis, tangent);
    // The cone's limit as a cosine: 0 degrees gives 1 (straight along the axis), 30 gives about
    // 0.866, and 180 gives -1, the whole sphere.
    const float cosMax = std::cos(mathf::Clamp(spreadAngle, 0.0f, 180.0f) * mathf::kDeg2Rad);
    for (int i = 0; i < count; ++i) {
        // When the array is full the rest of the count is dropped, not owed to a later frame.
        if (static_cast<int>(particles_.size()) >= maxParticles) return;
        Particle p;
        // Uniform over the spherical cap of the cone.
        float cosT = rng_.Range(cosMax, 1.0f);
        // Rounding could push the square just past 1, and the root of a negative number would be
        // NaN.
        float sinT = std::sqrt(std::fmax(0.0f, 1.0f - cosT * cosT));
        float phi = rng_.Range(0.0f, 2.0f * mathf::kPi);
        Vec3 dir = axis * cosT + tangent * (sinT * std::cos(phi)) + bitangent * (sinT * std::sin(phi));
        Vec3 offset{};
        // One non-zero side is enough to choose the box over the radius: {2, 0, 0} spreads
        // particles along x from -1 to 1.
        if (emitBox.x != 0.0f || emitBox.y != 0.0f || emitBox.z != 0.0f) {
            offset = Vec3{rng_.Range(-0.5f, 0.5f) * emitBox.x, rng_.Range(-0.5f, 0.5f) * emitBox.y, rng_.Range(-0.5f, 0.5f) * emitBox.z};
        } else if (emitRadius > 0.0f) {
            Vec3 r{rng_.Range(-1.0f, 1.0f), rng_.Range(-1.0f, 1.0f), rng_.Range(-1.0f, 1.0f)};
            // Points are drawn from a cube, and those outside the unit sphere are pulled onto its
            // surface, so nearly half the particles start there.
            if (r.SqrMagnitude() > 1.0f) r = r.Normalized();
            offset = r * emitRadius;
        }
        p.position = origin + rot * offset;
        float sp = speed * (1.0f + rng_.Range(-speedVariation, speedVariation));
        p.velocity = rot * dir * sp;
        // The floor keeps lifetime above zero, since SizeOf and ColorOf divide by it.
        p.lifetime = std::fmax(0.01f, lifetime * (1.0f + rng_.Range(-lifetimeVariation, lifetimeVariation)));
        // A factor around 1, applied by SizeOf: a sizeVariation of 0.25 gives 0.75 to 1.25.
        p.size = std::fmax(0.0f, 1.0f + rng_.Range(-sizeVariation, sizeVariation));
        p.rotation = rng_.Range(0.0f, 360.0f);
        p.spin = spin * (rng_.Range(0, 2) == 0 ? -1.0f : 1.0f) * rng_.Range(0.5f, 1.0f);
        // The index needs the integer Range to leave out its upper bound.
        p.startColor = palette.empty() ? startColor : palette[static_cast<std::size_t>(rng_.Range(0, static_cast<int>(palette.size())))];
        particles_.push_back(p);
    }
}

void ParticleEffect::Simulate(float dt) {
    if (dt <= 0.0f) return;
    // Age and move what is out, dropping what has lived its life.
    const Vec3 g{0, -9.81f * gravity, 0};
    // Exponential decay makes drag independent of the step length: two steps of dt/2 keep the same
    // share as one of dt. A drag of 1 keeps about 37% after a second.
    const float keep = std::exp(-std::fmax(0.0f, drag) * dt);
    std::size_t alive = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        // Survivors are packed to the front in order. alive never passes i, so no unread particle
        // is overwritten.
        particles_[alive++] = p;
    }
    particles_.resize(alive);
    if (!emitting_) return;
    emitClock_ += dt;
    if (rate > 0.0f) {
        // The fraction carries over between frames: 1.5 owed emits 1 and leaves 0.5. Without it, a
        // rate that owes less than one particle a frame would emit nothing.
        emitBudget_ += rate * dt;
        int n = static_cast<int>(emitBudget_);
        emitBudget_ -= static_cast<float>(n);
        Emit(n);
    }
    // Checked after emitting, so the step that reaches the duration still emits in full.
    if (!looping && emitClock_ >= duration) emitting_ = false;
}

float ParticleEffect::SizeOf(const Particle& p) const {
    float t = mathf::Clamp01(p.age / p.lifetime);
    return mathf::Lerp(startSize, endSize, t) * p.size;
}

Rgba ParticleEffect::ColorOf(const Particle& p) const {
    float t = mathf::Clamp01(p.age / p.lifetime);
    // With a palette, endColor supplies only the alpha. Halfway through life the squared t is
    // 0.25, so a fade from 1 to 0 still stands at 0.75.
    Rgba end = palette.empty() ? endColor : Rgba{p.startColor.r, p.startColor.g, p.startColor.b, endColor.a};
    // Palette particles keep their colour and fade late, so confetti stays bright while it falls.
    if (!palette.empty()) t = t * t;
    return Rgba::Lerp(p.startColor, end, t);
}

}  // namespace wobble
