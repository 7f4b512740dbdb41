// The Engine owns the World and every service, boots the scene list, and runs
// one frame in the fixed order the whole game relies on (RunFrame).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/camera/camera_brain.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/platform.h"
#include "engine/render/builtin_resources.h"
#include "engine/render/debug_draw.h"
#include "engine/render/renderer.h"
#include "engine/render/softbody_pose_history.h"
#include "engine/scene_io/loaded_scene.h"
#include "engine/scene_io/scene_list.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/settings/settings_store.h"
#include "engine/softbody/softbody_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/overlay_builder.h"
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
    // The same for a launch: reads the scene list and checks now only scene
    // `first` (the one it starts with), then one more scene at the start of
    // each frame after the first, so the first frame waits for one file's
    // check rather than all of them. A fault found later is logged with its
    // file and place; that scene is refused when it is asked for, as any
    // scene that does not load is.
    bool LoadDataCheckingLater(int first, LoadError& error);
    // Scenes still waiting for their check (LoadDataCheckingLater).
    std::size_t scenesLeftToCheck() const { return scenesToCheck_.size() - nextSceneToCheck_; }
    // Checks every scene still waiting now (a run's end: a bad file is still
    // reported, however few frames the run played).
    void CheckRemainingScenes();
    // The first fault the later checks found (file and place), empty if none.
    const std::string& laterCheckFault() const { return laterCheckFault_; }
    // The settings store comes after the data checks, so a run refused for bad
    // data never touches the player's saved progress.
    void AttachSettings(std::unique_ptr<SettingsStore> settings);
    // Loads the first scene now, before the first frame.
    bool Boot(int startScene, std::string& error);
    // Appends a scene file that is not in the scene list (a test scene, opened
    // by --scene) after the listed ones, after checking it like them; returns
    // its index, or -1 with the error.
    int AddSceneFile(const std::string& relativeFile, LoadError& error);
    // The same for a scene whose text is given instead of read (the editor's
    // new level, not yet saved): checked and built from `text` until it is
    // given another. No file needs to exist.
    int AddSceneText(const std::string& relativeFile, const std::string& text, LoadError& error);

    // --- the editor's hooks into scene loading ---
    // Loads of scene `index` build from `text` instead of the scene's file
    // (the editor's document, with edits not yet saved); an empty text goes
    // back to the file.
    void SetSceneText(int index, std::string text);
    // Checks a text as scene `index` would load it, in a scratch world.
    bool ValidateSceneText(int index, const std::string& text, LoadError& error);
    // While set, each scene load appends where every object it built is written.
    void SetBuildRecord(std::vector<BuiltObject>* record);
    // Forgets the prefabs and material files read so far, so the next load
    // reads them again (the editor's hot reload).
    void ForgetCachedData();

    // One frame, in order: (from the second frame on, while any is left, one
    // scene file's check), platform events, physics steps, UI dispatch, start
    // and update, routines and frame tweens, late update, destroys and scene
    // load, drawing, then the frame's sound goes out. unscaledDelta is the
    // wall-clock length of the frame.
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
    AudioSystem& audio() { return audio_; }
    const SoftBodyPoseHistory& particlePoses() const { return particlePoses_; }
    const SceneList& sceneList() const { return sceneList_; }
    const LoadedScene& loadedScene() const { return loadedScene_; }
    BuiltinResources& builtinResources() { return builtins_; }
    void SetRenderer(std::unique_ptr<Renderer> renderer);
    Renderer& renderer() { return *renderer_; }

    // Editor mode (the level designer's window): the world runs the
    // authoring phases, and every frame's editor debug draw phase collects the
    // components' aids (and the editor's own overlays) into debugDraw() for
    // the renderer. Only in editor mode is debugDraw() the world's DebugDraw
    // service; in every normal run there is none, and none of it costs anything.
    void SetEditorMode(bool on);
    bool editorMode() const { return world_.runningInEditor(); }
    DebugDraw& debugDraw() { return debugDraw_; }
    // Which components' own debug draws run (the editor's overlay toggles);
    // none set: all of them.
    void SetComponentGizmoFilter(std::function<bool(const Component&)> filter) { gizmoFilter_ = std::move(filter); }
    // Runs in the editor debug draw phase after the components' draws.
    void SetEditorOverlay(std::function<void(DebugDraw&)> overlay) { editorOverlay_ = std::move(overlay); }
    // The editor debug draw phase: fills debugDraw() anew (RunFrame calls it in editor mode).
    void CollectEditorDebugDraw();

    // Longest frame the clocks accept; a stall longer than this is not caught up.
    static constexpr float kMaxFrameDelta = 0.1f;

private:
    void RunPhysicsSteps();
    void InstallSceneBuilder();
    void CheckNextScene();

    std::unique_ptr<Platform> platform_;
    std::unique_ptr<SettingsStore> settings_;
    std::string dataDir_;
    SceneList sceneList_;
    SceneLoader loader_;
    LoadedScene loadedScene_;
    std::map<int, std::string> sceneTexts_;
    std::vector<BuiltObject>* buildRecord_ = nullptr;
    std::vector<int> scenesToCheck_;  // checked one a frame, after the first frame
    std::size_t nextSceneToCheck_ = 0;
    bool firstFrameRun_ = false;
    std::string laterCheckFault_;
    TweenSystem tweens_;
    PhysicsWorld physics_;
    SoftBodySystem softBodies_;
    UiSystem ui_;
    OverlayBuilder overlay_;
    CameraBrain cameraBrain_;
    AudioSystem audio_;  // outlives the world: components stop their loops as they go
    SoftBodyPoseHistory particlePoses_;
    std::unique_ptr<Renderer> renderer_;
    BuiltinResources builtins_;
    DebugDraw debugDraw_;
    std::function<bool(const Component&)> gizmoFilter_;
    std::function<void(DebugDraw&)> editorOverlay_;
    World world_;  // last: torn down first, while the services it used still exist
};

}  // namespace wobble
