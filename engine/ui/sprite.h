// SpriteHandle: the name of an overlay picture, a PNG under assets/images/
// named without ".png" ("ui/coin" is assets/images/ui/coin.png). The overlay
// keeps only the name; the drawing side loads the pixels. An empty name means
// a plain colour.
#pragma once

#include <string>

#include "engine/scene_io/field_traits.h"

namespace wobble {

struct SpriteHandle {
    std::string name;

    bool empty() const { return name.empty(); }
    bool operator==(const SpriteHandle& o) const { return name == o.name; }
    bool operator!=(const SpriteHandle& o) const { return name != o.name; }

    // A plain relative name of letters, digits, '_', '-', '.' and '/' parts,
    // none of them "." or "..", at most 200 characters.
    static bool IsValidName(const std::string& name);
};

// Level data writes a sprite as its name, or null for none.
template <>
struct FieldTraits<SpriteHandle> {
    static bool Read(const Json& j, SpriteHandle& out, LoadContext& ctx, const std::string& path);
};

}  // namespace wobble
