/*
 * Keeps the player's switches in the settings store and pushes sound, music and haptics from there
 * to the audio system and the platform. Set writes the store first and then runs Apply, which
 * reads each value back through Get.
 */
#include "game/core/game_preferences.h"

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings_store.h"

namespace wobble {

const std::string& GamePreferences::KeyOf(PreferenceSwitch which) {
    switch (which) {
        case PreferenceSwitch::Music:
            return musicKey;
        case PreferenceSwitch::Haptics:
            return hapticsKey;
        case PreferenceSwitch::Ghost:
            return ghostKey;
        case PreferenceSwitch::Sound:
            // Sound leaves the switch for the final return, so a value outside the enum still gets
            // a valid key.
            break;
    }
    return soundKey;
}

bool GamePreferences::Get(const World& world, PreferenceSwitch which) {
    const SettingsStore* store = world.Get<SettingsStore>();
    // A world without a store reads each switch as on, the same as a missing key.
    if (store == nullptr || !store->HasInt(KeyOf(which))) return true;
    return store->GetInt(KeyOf(which), 1) != 0;
}

void GamePreferences::Set(World& world, PreferenceSwitch which, bool on) {
    if (SettingsStore* store = world.Get<SettingsStore>()) store->SetInt(KeyOf(which), on ? 1 : 0);
    Apply(world);
}

void GamePreferences::Apply(World& world) {
    if (AudioSystem* audio = world.Get<AudioSystem>()) {
        audio->SetSoundEnabled(Get(world, PreferenceSwitch::Sound));
        audio->SetMusicEnabled(Get(world, PreferenceSwitch::Music));
    }
    if (Platform* platform = world.Get<Platform>()) platform->SetHapticsEnabled(Get(world, PreferenceSwitch::Haptics));
}

}  // namespace wobble
