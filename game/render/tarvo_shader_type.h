// Which variant of the game's toon shader a material uses.
#pragma once

#include <cstdint>

namespace wobble {

enum class TarvoShaderType : std::int32_t { Opaque = 0, Transparent = 1 };

}  // namespace wobble
