/*
 * Wires the services of one running game into a World and moves them forward together. The load
 * functions fill the scene list and give the world a callback that builds a scene from its index;
 * Boot and later scene loads go through that callback, so level data must be loaded before Boot.
 * The same index ties together the list, the texts that replace files and the queue of scenes
 * awaiting a check. RunFrame first sets the clocks, and the phases after it read the same Time. A
 * settings store is optional for running, since the frame and the shutdown test for it.
 */
#include "engine/runtime/engine.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/log.h"
#include "engine/render/material.h"

namespace wobble {

// The loader is built from the member dataDir_, since the parameter of nearly the same name has
// already been moved from; this relies on dataDir_ being declared before loader_. The null
// renderer gives RunFrame something to call until SetRenderer replaces it. The world receives
// plain pointers to members, so they must stay at the same address for as long as the world lives.
Engine::Engine(std::unique_ptr<Platform> platform, std::string dataDir)
    : platform_(std::move(platform)),
      dataDir_(std::move(dataDir)),
      loader_(dataDir_),
      renderer_(std::make_unique<NullRenderer>()) {
    world_.Provide<Platform>(platform_.get());
    world_.Provide<TweenSystem>(&tweens_);
    world_.Provide<PhysicsWorld>(&physics_);
    world_.Provide<SoftBodySystem>(&softBodies_);
    world_.Provide<UiSystem>(&ui_);
    world_.Provide<OverlaySource>(&overlay_);
    world_.Provide<CameraBrain>(&cameraBrain_);
    world_.Provide<AudioSystem>(&audio_);
    world_.Provide<SoftBodyPoseHistory>(&particlePoses_);
    world_.Provide<Renderer>(renderer_.get());
    world_.Provide<BuiltinResources>(&builtins_);
    world_.Provide<LoadedScene>(&loadedScene_);
    world_.Provide<SceneList>(&sceneList_);
    world_.SetComponentCloner([](const Component& src, GameObject& dst) { return ComponentRegistry::Instance().Clone(src, dst); });
}

Engine::~Engine() = default;

void Engine::AttachSettings(std::unique_ptr<SettingsStore> settings) {
    settings_ = std::move(settings);
    world_.Provide<SettingsStore>(settings_.get());
}

// The assignment destroys the old renderer, so the world's pointer to it is stale until Provide
// replaces it; keep the two steps together. The new renderer must not be null, because RunFrame
// calls it without a test.
void Engine::SetRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = std::move(renderer);
    world_.Provide<Renderer>(renderer_.get());
}

bool Engine::LoadData(LoadError& error) {
    // Drops any queue left by LoadDataCheckingLater, whose indices belong to the list about to be
    // replaced.
    scenesToCheck_.clear();
    nextSceneToCheck_ = 0;
    laterCheckFault_.clear();
    if (!LoadSceneList(dataDir_, sceneList_, error)) return false;
    for (const SceneEntry& e : sceneList_.scenes) {
        if (!loader_.Validate(e.file, error)) return false;
    }
    InstallSceneBuilder();
    return true;
}

bool Engine::LoadDataCheckingLater(int first, LoadError& error) {
    if (!LoadSceneList(dataDir_, sceneList_, error)) return false;
    scenesToCheck_.clear();
    nextSceneToCheck_ = 0;
    laterCheckFault_.clear();
    // With four scenes and first = 1, scene 1 is checked here and 0, 2 and 3 are queued. A first
    // outside the list matches nothing, so every scene is queued.
    for (int i = 0; i < sceneList_.count(); ++i) {
        if (i == first) {
            if (!loader_.Validate(sceneList_.scenes[static_cast<std::size_t>(i)].file, error)) return false;
        } else {
            scenesToCheck_.push_back(i);
        }
    }
    InstallSceneBuilder();
    return true;
}

void Engine::CheckNextScene() {
    if (nextSceneToCheck_ >= scenesToCheck_.size()) return;
    // The position advances before the check, so a refused file is not tried again and the loop in
    // CheckRemainingScenes always ends.
    const int index = scenesToCheck_[nextSceneToCheck_++];
    LoadError error;
    if (!loader_.Validate(sceneList_.scenes[static_cast<std::size_t>(index)].file, error)) {
        EngineLog(LogSeverity::Error, "level data: scene " + std::to_string(index) + " refused: " + error.ToString());
        if (laterCheckFault_.empty()) laterCheckFault_ = error.ToString();
    }
    // The list and the position are reset together: scenesLeftToCheck subtracts unsigned numbers,
    // and an empty list with a position of 3 would wrap to a huge count.
    if (nextSceneToCheck_ == scenesToCheck_.size()) {
        scenesToCheck_.clear();
        scenesToCheck_.shrink_to_fit();
        nextSceneToCheck_ = 0;
    }
}

void Engine::CheckRemainingScenes() {
    while (scenesLeftToCheck() > 0) CheckNextScene();
}

// The scene count is fixed at the time of this call, so whoever appends to the list must call it
// again. The callback looks up the file and any replacement text when a scene is built, so
// SetSceneText needs no new install.
void Engine::InstallSceneBuilder() {
    world_.SetSceneList(sceneList_.count(), [this](int index, World& w, std::string& err) {
        LoadError le;
        const std::string& file = sceneList_.scenes[static_cast<std::size_t>(index)].file;
        auto text = sceneTexts_.find(index);
        // The record is lent to the loader for this one build and taken back whether or not it
        // succeeds, so later checks through the same loader do not run with it set.
        loader_.SetBuildRecord(buildRecord_);
        bool ok = text != sceneTexts_.end() ? loader_.LoadText(file, text->second, w, le) : loader_.LoadFile(file, w, le);
        loader_.SetBuildRecord(nullptr);
        if (ok) {
            // Changed on success only; after a refused load it still describes the scene loaded
            // before.
            loadedScene_ = {index, file, loader_.lastFileHash()};
            return true;
        }
        err = le.ToString();
        EngineLog(LogSeverity::Error, "scene " + std::to_string(index) + " refused: " + err);
        return false;
    });
}

int Engine::AddSceneFile(const std::string& relativeFile, LoadError& error) {
    if (!loader_.Validate(relativeFile, error)) return -1;
    sceneList_.scenes.push_back({relativeFile, relativeFile});
    InstallSceneBuilder();
    return sceneList_.count() - 1;
}

int Engine::AddSceneText(const std::string& relativeFile, const std::string& text, LoadError& error) {
    if (!loader_.ValidateText(relativeFile, text, error)) return -1;
    sceneList_.scenes.push_back({relativeFile, relativeFile});
    // The entry is already in the list, so count() - 1 is its index: added to five scenes, the
    // text is kept under 5.
    sceneTexts_[sceneList_.count() - 1] = text;
    InstallSceneBuilder();
    return sceneList_.count() - 1;
}

void Engine::SetSceneText(int index, std::string text) {
    if (text.empty()) {
        sceneTexts_.erase(index);
    } else {
        sceneTexts_[index] = std::move(text);
    }
}

bool Engine::ValidateSceneText(int index, const std::string& text, LoadError& error) {
    if (index < 0 || index >= sceneList_.count()) {
        error = {"", "", "scene index " + std::to_string(index) + " is not in the scene list"};
        return false;
    }
    return loader_.ValidateText(sceneList_.scenes[static_cast<std::size_t>(index)].file, text, error);
}

// The caller keeps ownership, and the vector must outlive its use here; null stops the recording.
void Engine::SetBuildRecord(std::vector<BuiltObject>* record) { buildRecord_ = record; }

// A fresh loader replaces all that the old one held. Texts given through SetSceneText live in the
// engine and survive.
void Engine::ForgetCachedData() {
    loader_ = SceneLoader(dataDir_);
    Material::ForgetAssetFiles();
}

bool Engine::Boot(int startScene, std::string& error) { return world_.LoadSceneNow(startScene, error); }

void Engine::RunFrame(float unscaledDelta) {
    Time& t = world_.time();
    // A stall of 2.5 seconds counts as 0.1, and a clock that ran backwards counts as 0, so no
    // later phase sees negative time from the frame length.
    if (unscaledDelta < 0.0f) unscaledDelta = 0.0f;
    if (unscaledDelta > kMaxFrameDelta) unscaledDelta = kMaxFrameDelta;

    // 0. From the second frame on, the check of one scene file not checked
    // at launch (LoadDataCheckingLater).
    if (firstFrameRun_) CheckNextScene();
    firstFrameRun_ = true;

    // 1. Platform events: fingers and screen size.
    platform_->PollEvents();
    t.frameCount += 1;
    t.unscaledDeltaTime = unscaledDelta;
    t.unscaledTime += static_cast<double>(unscaledDelta);
    // At a timeScale of 0.5, a 0.02 second frame adds 0.01 to game time and 0.02 to unscaled time.
    // Sums are kept in doubles and the float is derived from them, so rounding does not build up
    // over a long run.
    t.deltaTime = unscaledDelta * t.timeScale;
    t.preciseTime += static_cast<double>(t.deltaTime);
    t.time = static_cast<float>(t.preciseTime);
    audio_.BeginFrame(t.preciseTime, t.frameCount);

    // 2. Physics steps, as many as the scaled time holds; what is left over
    // says where between the last two physics states this frame is drawn.
    RunPhysicsSteps();

    // 3. UI dispatch: presses and releases to the topmost press target.
    ui_.Dispatch(world_, *platform_);

    // 4. Start for components not yet started, then update.
    world_.DispatchStart();
    world_.DispatchUpdate();

    // 5. Routines waiting for a frame, seconds or a condition; frame tweens
    // (then those that run on wall-clock time, through a pause too).
    world_.ResumeFrameRoutines();
    tweens_.Step(TweenUpdate::Frame, t.deltaTime);
    tweens_.Step(TweenUpdate::Unscaled, t.unscaledDeltaTime);

    // 6. Late update.
    world_.DispatchLateUpdate();

    // 7. Pending destroys, then a pending scene load.
    world_.ProcessDestroys();
    world_.ProcessSceneLoad();
    // Uses unscaled time, so the store's clock keeps moving while timeScale is 0.
    if (settings_) settings_->Tick(t.unscaledTime);

    // 8. Draw: the camera brain picks and blends; in the editor the debug
    // draw phase collects the authoring aids; then the renderer draws.
    cameraBrain_.Update(world_, t.deltaTime);
    if (world_.runningInEditor()) CollectEditorDebugDraw();
    renderer_->Render(world_);

    // 9. Sound: an output without a thread of its own mixes the frame's length now.
    audio_.EndFrame(unscaledDelta);
}

void Engine::CollectEditorDebugDraw() {
    debugDraw_.BeginFrame();
    // Each component starts from white and the identity matrix.
    world_.DispatchEditorDebugDraw([this](const Component& c) {
        if (gizmoFilter_ && !gizmoFilter_(c)) return false;
        debugDraw_.SetColor(Rgba::White());
        debugDraw_.SetMatrix(Mat4::Identity());
        return true;
    });
    // The last component may have left its own colour and matrix behind; the overlay must not
    // inherit them.
    debugDraw_.SetColor(Rgba::White());
    debugDraw_.SetMatrix(Mat4::Identity());
    if (editorOverlay_) editorOverlay_(debugDraw_);
}

void Engine::SetEditorMode(bool on) {
    world_.SetRunningInEditor(on);
    // Turning the mode on twice keeps the storage already reserved. Turning it off reserves
    // nothing and withdraws the service from the world.
    if (on && !debugDraw_.enabled()) debugDraw_.Reserve();
    if (!on) debugDraw_.Reserve(0, 0);
    world_.Provide<DebugDraw>(on ? &debugDraw_ : nullptr);
}

// Time is saved up and spent in fixed steps. With a step of 0.02 and 0.05 saved, two steps run,
// 0.01 stays for the next frame and stepFraction becomes 0.5.
void Engine::RunPhysicsSteps() {
    Time& t = world_.time();
    t.physicsAccumulator += static_cast<double>(t.deltaTime);
    const double step = static_cast<double>(t.fixedDeltaTime);
    // A step of zero would never use up the saved time, and the loop below would not end.
    if (step <= 0.0) {
        t.stepFraction = 0.0f;
        return;
    }
    int steps = 0;
    // A tiny tolerance keeps 0.02 + 0.02 + ... from missing a step to rounding.
    while (t.physicsAccumulator + 1e-9 >= step) {
        // Tested only when another step is due, so a frame that needs exactly the maximum loses
        // nothing.
        if (steps == t.maxPhysicsStepsPerFrame) {
            t.physicsAccumulator = 0.0;  // give up the backlog instead of spiralling
            break;
        }
        t.physicsAccumulator -= step;
        ++steps;
        t.physicsStepCount += 1;
        t.preciseFixedTime += step;
        t.fixedTime = static_cast<float>(t.preciseFixedTime);
        t.inPhysicsStep = true;
        // The order matters: components and physics tweens move things first, soft bodies are then
        // solved, and triggers are tested on the result. Routines resume before the poses are
        // closed, so what they move still belongs to this step.
        world_.BeginPhysicsPoses();
        world_.DispatchPhysicsStep();
        tweens_.Step(TweenUpdate::Physics, t.fixedDeltaTime);
        softBodies_.Step(world_, t.fixedDeltaTime);
        physics_.DetectTriggers(world_);
        world_.ResumePhysicsRoutines();
        world_.EndPhysicsPoses();
        particlePoses_.Record(softBodies_);
        t.inPhysicsStep = false;
    }
    // The tolerance can let a step run slightly early and leave a remainder just below zero, such
    // as -5e-10, so the fraction is held between 0 and 1.
    const double f = t.physicsAccumulator / step;
    t.stepFraction = f <= 0.0 ? 0.0f : (f >= 1.0 ? 1.0f : static_cast<float>(f));
}

void Engine::Shutdown() {
    if (settings_) settings_->Flush();
}

}  // namespace wobble
