// MusicPlayer: picks the level's music loop from its colour theme (the
// ThemeManager's) and asks the audio system for it at start. The same loop
// carries on across scene loads (a retry does not restart it); another theme
// crossfades to its own loop. Which loop belongs to which theme is authored.
#pragma once

#include <vector>

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "game/core/theme_style.h"

namespace wobble {

struct ThemeMusic {
    using AuthoredRecord = void;
    ThemeStyle theme = ThemeStyle::Blue;
    SoundCue music;
};

class MusicPlayer : public Component {
public:
    std::vector<ThemeMusic> themeMusic;
    SoundCue fallbackMusic;  // for a theme without its own loop, or a level without a theme
    float crossfade = 1.5f;  // seconds

    void OnStart() override;

    // The loop this level asks for.
    const SoundCue& Choose() const;
};

}  // namespace wobble
