// SpriteHandle: the name of an overlay picture, a PNG under assets/images/
// named without ".png" ("ui/coin" is assets/images/ui/coin.png). The overlay
// keeps only the name; the drawing side loads the pixels. An empty name means
// a plain colour.
#pragma once

#include <string>

#include "engine/core/fields/field_traits.h"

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

// A picture field: its name, or none.
template <>
struct FieldTraits<SpriteHandle> {
    static const FieldType& Type();
};

}  // namespace wobble
