// SkinBindingCache: the bindings that skinned meshes compute once from their
// rest shapes (which particles or triangles each vertex follows), kept by
// everything they were computed from, so a level that starts again, or a
// second damage stage with the same mesh, finds its skin already bound. It
// also keeps the deformed meshes that renderers left behind, for the next
// renderer of the same binding to reuse.
//
//   SkinBindingKey key;
//   key.Add(mesh.uid()); key.Add(influences); key.Add(restPosition.x); ...
//   if (!(b = cache.Find(key))) cache.Add(key, b = Compute());
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/mesh.h"

namespace wobble {

// Everything a binding was computed from, compared whole (no hash to collide).
struct SkinBindingKey {
    std::vector<std::uint32_t> words;
    void Add(std::uint32_t v) { words.push_back(v); }
    void Add(int v) { words.push_back(static_cast<std::uint32_t>(v)); }
    void Add(std::uint64_t v) {
        words.push_back(static_cast<std::uint32_t>(v));
        words.push_back(static_cast<std::uint32_t>(v >> 32));
    }
    void Add(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        words.push_back(bits);
    }
    void Add(const Vec3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    bool operator==(const SkinBindingKey& o) const { return words == o.words; }
};

// Deformed copies of a rest mesh that no renderer uses any more.
class DeformedMeshPool {
public:
    // A deformed copy of `rest` (a spare one when there is one).
    MeshHandle Take(const Mesh& rest, const std::string& name) {
        if (!spare_.empty()) {
            MeshHandle m = std::move(spare_.back());
            spare_.pop_back();
            return m;
        }
        MeshHandle m = std::make_shared<Mesh>(rest);
        m->dynamic = true;
        m->name = name;
        return m;
    }
    void Give(MeshHandle m) {
        if (m) spare_.push_back(std::move(m));
    }

private:
    std::vector<MeshHandle> spare_;
};

template <class Binding>
class SkinBindingCache {
public:
    std::shared_ptr<Binding> Find(const SkinBindingKey& key) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].key == key) {
                // Most recently used first, so what is in play is never dropped.
                std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i),
                            entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return entries_[0].binding;
            }
        }
        return nullptr;
    }
    void Add(SkinBindingKey key, std::shared_ptr<Binding> binding) {
        if (entries_.size() >= kKeep) entries_.pop_back();
        entries_.insert(entries_.begin(), Entry{std::move(key), std::move(binding)});
    }

private:
    static constexpr std::size_t kKeep = 16;
    struct Entry {
        SkinBindingKey key;
        std::shared_ptr<Binding> binding;
    };
    std::vector<Entry> entries_;
};

}  // namespace wobble
