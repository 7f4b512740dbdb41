// GhostJelly: the player's best run on this level, shown as a faint jelly
// that plays the run again beside the player from the level's start. It takes
// the track that the LevelRunRecorder read (decoded once, as the scene opens)
// and each physics step puts its object where the body was at that step of
// the best run, turned and squashed as it was; drawing interpolates between
// steps as it does the player's body. It fades in as the level starts, waits
// at the finish and fades out; it stays hidden on a level never won, and when
// the player has turned ghosts off in the settings panel.
//
// Authored on the ghost's object (prefab "ghost"), whose children carry its
// look (renderers with a transparent material):
//   {"type": "GhostJelly", "look": "@ghostLook", "alpha": 1, "depthOffset": 0.6}
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace wobble {

class GameObject;
class RendererComponent;
struct GhostTrack;
struct GhostPose;

class GhostJelly : public Component {
public:
    // --- authored ---
    Ref<GameObject> look;      // shown while the ghost plays; its renderers fade together
    float alpha = 1.0f;        // 0..1, times each renderer's own material alpha
    float depthOffset = 0.6f;  // world units behind the player's plane, so the player reads in front
    float fadeSeconds = 0.35f; // to fade in or out
    float finishHold = 0.6f;   // seconds the ghost waits at the finish before it fades

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnLateUpdate() override;

    // --- for tests and the screen ---
    bool playing() const { return playing_; }
    // Physics steps of the ghost's run played so far.
    std::int64_t step() const { return step_; }
    float fade() const { return fade_; }

private:
    void OnLevelStarted();
    void OnLevelEnded();
    void Place(const GhostPose& pose);
    void ApplyFade();

    const GhostTrack* track_ = nullptr;
    bool playing_ = false;
    std::int64_t step_ = 0;
    float planeZ_ = 0.0f;
    float fade_ = 0.0f;
    float fadeTarget_ = 0.0f;
    float heldSeconds_ = 0.0f;
    struct Faded {
        Ref<RendererComponent> renderer;
        float baseAlpha = 1.0f;
    };
    std::vector<Faded> renderers_;
};

}  // namespace wobble
