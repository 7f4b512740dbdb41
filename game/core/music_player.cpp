/*
 * Registers the authored table of themes and loops, and at start asks the audio system for the
 * loop that fits the level's theme.
 */
#include "game/core/music_player.h"

#include "engine/audio/audio_system.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "game/core/theme_manager.h"

namespace wobble {

WOBBLE_RECORD(ThemeMusic) {
    r.Field("theme", &ThemeMusic::theme);
    r.Field("music", &ThemeMusic::music);
}

WOBBLE_COMPONENT(MusicPlayer) {
    t.Field("themeMusic", &MusicPlayer::themeMusic);
    t.Field("fallbackMusic", &MusicPlayer::fallbackMusic);
    t.Field("crossfade", &MusicPlayer::crossfade);
}

// The first entry with the theme wins. The result refers into this component, so it must not
// outlive it or a change to the list.
const SoundCue& MusicPlayer::Choose() const {
    if (ThemeManager* themes = ThemeManager::instance.get()) {
        for (const ThemeMusic& m : themeMusic) {
            if (m.theme == themes->theme) return m.music;
        }
    }
    return fallbackMusic;
}

void MusicPlayer::OnStart() {
    if (AudioSystem* audio = world().Get<AudioSystem>()) audio->PlayMusic(Choose(), crossfade);
}

}  // namespace wobble
