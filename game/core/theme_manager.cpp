// Registration of the level's colour theme and its manager.
#include "game/core/theme_manager.h"

#include "engine/core/fields/component_registry.h"

namespace wobble {

WOBBLE_ENUM(ThemeStyle, {"Blue", 0}, {"Green", 1}, {"Orange", 2}, {"Yellow", 3}, {"Blue2", 4}, {"Yellow2", 5});

WOBBLE_COMPONENT(ThemeManager) { t.Field("theme", &ThemeManager::theme); }

}  // namespace wobble
