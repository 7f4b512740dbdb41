// The Engine owns the World and every service, boots the scene list, and runs
// one frame in the fixed order the whole game relies on (RunFrame).
#pragma once

#include <memory>
#include <string>

#include "engine/camera/camera_brain.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "engine/render/softbody_pose_history.h"
#include "engine/scene_io/scene_list.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/settings/settings_store.h"
#include "engine/softbody/softbody_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"

namespace wobble {

class Engine {
public:
    Engine(std::unique_ptr<Platform> platform, std::string dataDir);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Reads the scene list and checks every scene file; false with the error
    // (naming file and place) when the level data cannot be used.
    bool LoadData(LoadError& error);
    // The settings store comes after the data checks, so a run refused for bad
    // data never touches the player's saved progress.
    void AttachSettings(std::unique_ptr<SettingsStore> settings);
    // Loads the first scene now, before the first frame.
    bool Boot(int startScene, std::string& error);

    // One frame, in order: platform events, physics steps, UI dispatch, start
    // and update, routines and frame tweens, late update, destroys and scene
    // load, drawing. unscaledDelta is the wall-clock length of the frame.
    void RunFrame(float unscaledDelta);

    // Ends the run: writes the settings if they changed.
    void Shutdown();

    World& world() { return world_; }
    Platform& platform() { return *platform_; }
    SettingsStore& settings() { return *settings_; }
    TweenSystem& tweens() { return tweens_; }
    PhysicsWorld& physics() { return physics_; }
    SoftBodySystem& softBodies() { return softBodies_; }
    UiSystem& ui() { return ui_; }
    CameraBrain& cameraBrain() { return cameraBrain_; }
    const SoftBodyPoseHistory& particlePoses() const { return particlePoses_; }
    const SceneList& sceneList() const { return sceneList_; }
    void SetRenderer(std::unique_ptr<Renderer> renderer);
    Renderer& renderer() { return *renderer_; }

    // Longest frame the clocks accept; a stall longer than this is not caught up.
    static constexpr float kMaxFrameDelta = 0.1f;

private:
    void RunPhysicsSteps();

    std::unique_ptr<Platform> platform_;
    std::unique_ptr<SettingsStore> settings_;
    std::string dataDir_;
    SceneList sceneList_;
    SceneLoader loader_;
    TweenSystem tweens_;
    PhysicsWorld physics_;
    SoftBodySystem softBodies_;
    UiSystem ui_;
    CameraBrain cameraBrain_;
    SoftBodyPoseHistory particlePoses_;
    std::unique_ptr<Renderer> renderer_;
    World world_;  // last: torn down first, while the services it used still exist
};

}  // namespace wobble
