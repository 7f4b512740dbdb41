// ReplaySession: the level map's note that the scene now playing is an
// earlier level played again, not the stage the game continues from. It sits
// on an object of its own that survives scene loads (made by the first
// replay), so a retry keeps the note; GameManager reads it to send a won
// replay back to that stage and to leave the progress where it was.
//
//   ReplaySession::Begin(world, 3);          // the map plays level 3 again
//   if (ReplaySession::IsReplaying(world)) ...  // in scene 3, and only there
#pragma once

#include "game/base/mono_singleton.h"

namespace wobble {

class ReplaySession : public MonoSingleton<ReplaySession> {
public:
    int scene = -1;  // the scene being played again; -1: none

    void OnCreate() override;

    // Notes that `sceneIndex` is played again (making the session object if there is none).
    static void Begin(World& world, int sceneIndex);
    // Forgets the note: the next scene is played as the progression serves it.
    static void Clear();
    // True while the world's active scene is the one noted.
    static bool IsReplaying(const World& world);
};

}  // namespace wobble
