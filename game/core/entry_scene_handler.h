// EntrySceneHandler: the bootstrap of the entry scene. It survives every scene
// load, sets the frame-rate policy, waits a quarter of a second and loads the
// level the player last reached.
#pragma once

#include "game/base/mono_singleton.h"

namespace wobble {

class EntrySceneHandler : public MonoSingleton<EntrySceneHandler> {
public:
    void OnCreate() override;
    void OnStart() override;

    // The level to open for a stored index: the index itself when it names a
    // level, else the first level (an update may have removed levels).
    static int ResolveStartLevel(int stored, int sceneCount);

private:
    Routine StartupRoutine();
};

}  // namespace wobble
