// GamePreferences: the player's three switches (sound, music, haptics), kept
// in the settings store as 1 or 0 under their keys (on when missing). Apply
// reads them into the audio system and the platform; the game manager calls
// it as every level scene is made, so the switches hold from launch on.
#pragma once

#include <string>

namespace wobble {

class World;

enum class PreferenceSwitch { Sound = 0, Music = 1, Haptics = 2 };

class GamePreferences {
public:
    static inline const std::string soundKey = "t_soundOn";
    static inline const std::string musicKey = "t_musicOn";
    static inline const std::string hapticsKey = "t_hapticsOn";

    static const std::string& KeyOf(PreferenceSwitch which);
    // The stored value; on when the key is missing or holds another kind of value.
    static bool Get(const World& world, PreferenceSwitch which);
    // Stores the value and applies it at once.
    static void Set(World& world, PreferenceSwitch which, bool on);
    // Reads all three from the store into the audio system and the platform.
    static void Apply(World& world);
};

}  // namespace wobble
