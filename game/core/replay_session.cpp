/*
 * Keeps one scene index in a session object that outlives scene loads, which Begin sets, Clear
 * resets and IsReplaying compares with the active scene.
 */
#include "game/core/replay_session.h"

#include "engine/core/fields/component_registry.h"

namespace wobble {

WOBBLE_COMPONENT(ReplaySession) {}

void ReplaySession::OnCreate() {
    MonoSingleton<ReplaySession>::OnCreate();
    // A stray duplicate is not marked, so it goes with its scene.
    if (!IsStray()) world().MarkSurviveSceneLoads(&gameObject());
}

void ReplaySession::Begin(World& world, int sceneIndex) {
    ReplaySession* s = instance.get();
    if (s == nullptr) s = world.CreateObject("ReplaySession")->AddComponent<ReplaySession>();
    s->scene = sceneIndex;
}

void ReplaySession::Clear() {
    if (ReplaySession* s = instance.get()) s->scene = -1;
}

bool ReplaySession::IsReplaying(const World& world) {
    const ReplaySession* s = instance.get();
    return s != nullptr && s->scene >= 0 && s->scene == world.activeSceneIndex();
}

}  // namespace wobble
