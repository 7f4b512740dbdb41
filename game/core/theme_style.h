// The level colour themes a layout can be dressed in.
#pragma once

#include <cstdint>

namespace wobble {

enum class ThemeStyle : std::int32_t { Blue = 0, Green = 1, Orange = 2, Yellow = 3, Blue2 = 4, Yellow2 = 5 };

}  // namespace wobble
