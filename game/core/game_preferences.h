// GamePreferences: the player's switches (sound, music, haptics, ghosts), kept
// in the settings store as 1 or 0 under their keys (on when missing). Apply
// reads the first three into the audio system and the platform; the game
// manager calls it as every level scene is made, so the switches hold from
// launch on. The ghost of the best run (GhostJelly) asks for its own switch
// as a level starts.
#pragma once

#include <string>

namespace wobble {

class World;

enum class PreferenceSwitch { Sound = 0, Music = 1, Haptics = 2, Ghost = 3 };

class GamePreferences {
public:
    static inline const std::string soundKey = "t_soundOn";
    static inline const std::string musicKey = "t_musicOn";
    static inline const std::string hapticsKey = "t_hapticsOn";
    static inline const std::string ghostKey = "t_ghostsOn";

    static const std::string& KeyOf(PreferenceSwitch which);
    // The stored value; on when the key is missing or holds another kind of value.
    static bool Get(const World& world, PreferenceSwitch which);
    // Stores the value and applies it at once.
    static void Set(World& world, PreferenceSwitch which, bool on);
    // Reads sound, music and haptics from the store into the audio system and the platform.
    static void Apply(World& world);
};

}  // namespace wobble
