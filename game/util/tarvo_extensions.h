// Generic helpers on quaternions, lists and colliders: component-wise
// quaternion scaling, random picks and shuffles from a random
// source, and finding a component behind a collider's rigid body. The
// renderer operations of the same family (shader variant switch and alpha
// fades) stand a floor higher, in game/render/tarvo_render_extensions.h:
// TarvoExtensions is a namespace, so each floor declares its own part.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/quat.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"

namespace wobble {

namespace TarvoExtensions {

// Scales the four numbers, not the angle; not normalised.
inline Quat ScalarMultiply(const Quat& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

// The draws come from `random`, the world's source (World::random()).
template <class T>
T GetRandom(Random& random, const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[static_cast<std::size_t>(random.Range(0, static_cast<int>(list.size())))];
}

// Draws like GetRandom, then removes the first element equal to the draw.
template <class T>
T PopRandom(Random& random, std::vector<T>& list) {
    if (list.empty()) return T{};
    T item = GetRandom(random, list);
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
    return item;
}

// Forward Fisher-Yates.
template <class List>
void Shuffle(Random& random, List& list) {
    int count = static_cast<int>(list.size());
    for (int i = 0; i < count - 1; ++i) {
        int j = random.Range(i, count);
        auto saved = list[static_cast<std::size_t>(i)];
        list[static_cast<std::size_t>(i)] = list[static_cast<std::size_t>(j)];
        list[static_cast<std::size_t>(j)] = saved;
    }
}

// The first T on the object that carries the collider's rigid body (that
// object only). False, with component null, when there is no body or no T.
template <class T>
bool TryGetRigidbodyComponent(const Collider& collider, T*& component) {
    component = nullptr;
    Rigidbody* body = collider.attachedRigidbody();
    if (body == nullptr) return false;
    component = body->gameObject().GetComponent<T>();
    return component != nullptr;
}

}  // namespace TarvoExtensions

}  // namespace wobble
