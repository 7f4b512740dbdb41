// ThemeManager: holds the level's colour theme, which every ThemeMeshSwapper
// (game/render) and the MusicPlayer read once at their start.
#pragma once

#include "game/base/mono_singleton.h"
#include "game/core/theme_style.h"

namespace wobble {

class ThemeManager : public MonoSingleton<ThemeManager> {
public:
    ThemeStyle theme = ThemeStyle::Blue;
};

}  // namespace wobble
