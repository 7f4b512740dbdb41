/*
 * Reads the simulated state through the engine in two ways: as one hash for comparing runs, and as
 * a search for a value that is no longer finite. Both walk the soft-body particles first and then
 * the object trees from each root; the hash also takes in the scene index and the settings. The
 * hash depends on the order of the walk, so moving, adding or dropping a step changes the result
 * for an unchanged world. Neither walk alters the world.
 */
#include "engine/runtime/world_state.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <variant>

#include "engine/core/fnv1a.h"
#include "engine/core/game_object.h"
#include "engine/runtime/engine.h"
#include "engine/softbody/softbody_solver.h"

namespace wobble {

namespace {

// Running hash: each call continues from the value the previous one left, so the order of calls is
// part of the result.
class Fnv1a {
public:
    void Bytes(const void* data, std::size_t n) { h_ = Fnv1a64(data, n, h_); }
    template <class T>
    void Value(const T& v) {
        // Hashes the value's bytes as they lie in memory, so it suits plain numbers of a fixed
        // width; a struct's padding would bring in arbitrary bytes. Callers cast to such types
        // first.
        Bytes(&v, sizeof v);
    }
    void Float(float f) {
        std::uint32_t bits;
        // Copies the exact bits, so 0.0 and -0.0 hash differently although they compare equal.
        std::memcpy(&bits, &f, sizeof bits);
        Value(bits);
    }
    void Vec(const Vec3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Text(const std::string& s) {
        // The length goes first so that neighbouring texts cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        Value(static_cast<std::uint64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = kFnv1a64Start;
};

// Parent first, then its children in order. Names are left out, so renaming an object does not
// change the hash.
void HashTree(Fnv1a& h, const GameObject& o) {
    const Transform& t = o.transform();
    h.Vec(t.localPosition());
    Quat q = t.localRotation();
    h.Float(q.x);
    h.Float(q.y);
    h.Float(q.z);
    h.Float(q.w);
    h.Vec(t.localScale());
    h.Value(static_cast<std::uint8_t>(o.activeSelf() ? 1 : 0));
    const auto& kids = t.children();
    // The child count marks where each level ends; without it, a grandchild and a second child
    // with the same pose could feed in the same bytes.
    h.Value(static_cast<std::uint64_t>(kids.size()));
    for (std::size_t i = 0; i < kids.size(); ++i) HashTree(h, kids[i]->gameObject());
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Describe(const Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

std::string PathOf(const GameObject& o) {
    std::string path = o.name;
    // Walks up to the root, putting each parent's name in front, as in "Level/Player/Eye".
    for (const Transform* p = o.transform().parent(); p != nullptr; p = p->parent()) path = p->gameObject().name + "/" + path;
    return path;
}

// The first transform in or below `o` with a value that is not finite.
const GameObject* FindNonFiniteTransform(const GameObject& o, std::string& what) {
    const Transform& t = o.transform();
    Quat q = t.localRotation();
    // An object's own values are checked before its children, so the topmost bad object on a
    // branch is reported. `what` is written only when something is found.
    if (!Finite(t.localPosition())) {
        what = "position " + Describe(t.localPosition());
    } else if (!(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))) {
        what = "rotation " + Describe({q.x, q.y, q.z}) + " w " + std::to_string(q.w);
    } else if (!Finite(t.localScale())) {
        what = "scale " + Describe(t.localScale());
    } else {
        const auto& kids = t.children();
        for (std::size_t i = 0; i < kids.size(); ++i) {
            if (const GameObject* bad = FindNonFiniteTransform(kids[i]->gameObject(), what)) return bad;
        }
        return nullptr;
    }
    return &o;
}

}  // namespace

std::uint64_t WorldStateHash(Engine& engine) {
    Fnv1a h;
    World& world = engine.world();
    h.Value(static_cast<std::int32_t>(world.activeSceneIndex()));
    const auto& solvers = engine.softBodies().solvers();
    h.Value(static_cast<std::uint64_t>(solvers.size()));
    for (const SoftBodySolver* s : solvers) {
        int n = s->particleCount();
        h.Value(static_cast<std::int32_t>(n));
        for (int i = 0; i < n; ++i) {
            h.Vec(s->LocalParticlePosition(i));
            h.Vec(s->LocalParticleVelocity(i));
        }
    }
    const auto& roots = world.roots();
    h.Value(static_cast<std::uint64_t>(roots.size()));
    for (std::size_t i = 0; i < roots.size(); ++i) HashTree(h, *roots[i]);
    const SettingsStore* settings = world.Get<SettingsStore>();
    // A world without a settings store hashes the same as one whose store is empty.
    if (settings == nullptr) return h.value();
    for (const auto& [key, value] : settings->values()) {
        h.Text(key);
        // The type's index goes in before the value, so an int and a float with the same bits stay
        // distinct.
        h.Value(static_cast<std::uint8_t>(value.index()));
        if (const int* v = std::get_if<int>(&value)) {
            h.Value(static_cast<std::int32_t>(*v));
        } else if (const float* f = std::get_if<float>(&value)) {
            h.Float(*f);
        } else {
            h.Text(std::get<std::string>(value));
        }
    }
    return h.value();
}

std::string WorldStateHashText(std::uint64_t hash) {
    // Sixteen digits and the closing zero. Small values are padded: 255 becomes 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

std::string FirstNonFiniteState(Engine& engine) {
    for (const SoftBodySolver* s : engine.softBodies().solvers()) {
        for (int i = 0; i < s->particleCount(); ++i) {
            Vec3 p = s->LocalParticlePosition(i);
            Vec3 v = s->LocalParticleVelocity(i);
            if (!Finite(p) || !Finite(v)) {
                // Position and velocity are both printed, whichever of them is bad.
                return "particle " + std::to_string(i) + " of solver " + PathOf(s->gameObject()) + ": position " +
                       Describe(p) + ", velocity " + Describe(v);
            }
        }
    }
    const auto& roots = engine.world().roots();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        std::string what;
        if (const GameObject* bad = FindNonFiniteTransform(*roots[i], what)) return "object " + PathOf(*bad) + ": " + what;
    }
    return {};
}

}  // namespace wobble
