// World: owns every scene object, the clocks, the routines, the random
// source and the phase dispatch that the runtime's frame function calls in
// order. It also holds the scene list state (active scene, pending load) and
// a small service registry through which components reach the engine's
// services without the ground layer knowing any of them. Provide/Get is the
// one way to a service: there is no global beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/math/random.h"

namespace wobble {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    RoutineScheduler& routines() { return routines_; }
    // The game's random draws (the order of the later levels, a payout's
    // scatter): part of what the world simulates, so a run seeded alike
    // repeats bit for bit. Programs and tests seed it before the first scene.
    Random& random() { return random_; }

    // --- objects ---
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Copies an object and its children (components through the cloner) under parent.
    GameObject* Instantiate(const GameObject& original, Transform* parent);
    void Destroy(GameObject* object, float delaySeconds = 0.0f);
    void MarkSurviveSceneLoads(GameObject* object);
    const std::vector<GameObject*>& roots() const { return roots_; }
    std::size_t ObjectCount() const { return objects_.size(); }
    // Depth-first, hierarchy order, inactive objects included.
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;
    GameObject* FindObject(const std::string& name) const;
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* r : roots_) r->CollectInChildren(out, includeInactive);
        return out;
    }

    // A batch defers OnCreate of the objects built inside it until EndBuild,
    // which runs them in hierarchy order (scene loads and test fixtures).
    void BeginBuild();
    void EndBuild();
    bool IsBuilding() const { return buildDepth_ > 0; }

    // --- scene list ---
    using SceneBuilder = std::function<bool(int index, World& world, std::string& error)>;
    void SetSceneList(int count, SceneBuilder builder);
    int activeSceneIndex() const { return activeSceneIndex_; }
    int sceneCount() const { return sceneCount_; }
    // Takes effect at the end of the frame; the last request of a frame wins.
    void LoadScene(int index);
    bool HasPendingSceneLoad() const { return pendingScene_ >= 0; }
    // Replaces the scene now (used at boot and by the end-of-frame pass).
    bool LoadSceneNow(int index, std::string& error);
    const std::string& lastSceneError() const { return lastSceneError_; }

    // --- phases, called by the runtime's frame function ---
    void DispatchPhysicsStep();
    void ResumePhysicsRoutines();
    void DispatchStart();
    void DispatchUpdate();
    void ResumeFrameRoutines();
    void DispatchLateUpdate();
    void ProcessDestroys();
    void ProcessSceneLoad();
    void DispatchEditorDebugDraw();
    // The same, asking `prepare(component)` first: false skips that
    // component (prepare also resets the drawing state between components).
    template <class F>
    void DispatchEditorDebugDraw(F&& prepare) {
        std::size_t n = components_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = components_[i];
            if (c->created_ && c->IsActiveAndEnabled() && prepare(*c)) c->OnEditorDebugDraw();
        }
    }

    // --- editor mode: only in the level designer's window do the authoring
    // phases run (validate after every load and edit, debug draw every frame).
    void SetRunningInEditor(bool on) { runningInEditor_ = on; }
    bool runningInEditor() const { return runningInEditor_; }
    // OnEditorValidate of every live component (after a load).
    void DispatchEditorValidate();

    // Around each physics step: every transform a physics step has written
    // keeps its pose from before the step and after it (Transform::DrawnLocalPose).
    void BeginPhysicsPoses();
    void EndPhysicsPoses();

    // --- services ---
    template <class S>
    void Provide(S* service) {
        std::size_t i = ServiceIndex<S>();
        if (services_.size() <= i) services_.resize(i + 1, nullptr);
        services_[i] = service;
    }
    template <class S>
    S* Get() const {
        std::size_t i = ServiceIndex<S>();
        return i < services_.size() ? static_cast<S*>(services_[i]) : nullptr;
    }

    // Grows whenever a component is attached or destroyed or an object changes
    // parent, so a service can keep what it found up or down the hierarchy
    // until this moves on.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    // Copies one component onto a new object; set by whoever knows the component types.
    using ComponentCloner = std::function<Component*(const Component& source, GameObject& target)>;
    void SetComponentCloner(ComponentCloner cloner) { cloner_ = std::move(cloner); }

    // Used by GameObject and Component.
    void OnComponentAttached(Component& c);
    void OnActivated(GameObject& object);
    void ReparentRoot(GameObject& object, Transform* oldParent, Transform* newParent);
    void TrackPhysicsPose(Transform& t) { physicsPosed_.push_back(&t); }
    std::size_t PhysicsPosedCount() const { return physicsPosed_.size(); }

private:
    template <class S>
    static std::size_t ServiceIndex() {
        static const std::size_t index = nextServiceIndex_++;
        return index;
    }
    static inline std::size_t nextServiceIndex_ = 0;

    void CreateComponent(Component& c);
    void CreatePending(GameObject& root);
    void DestroyNow(GameObject& object);
    void DestroyTree(GameObject& object);
    GameObject* CloneTree(const GameObject& source, Transform* parent);

    Time time_;
    RoutineScheduler routines_;
    Random random_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;  // dispatch order: the order they were attached
    std::vector<Component*> pendingCreate_;
    struct TimedDestroy {
        Ref<GameObject> object;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Transform*> physicsPosed_;  // transforms that physics steps move
    std::vector<void*> services_;
    ComponentCloner cloner_;
    SceneBuilder sceneBuilder_;
    int sceneCount_ = 0;
    int activeSceneIndex_ = -1;
    int pendingScene_ = -1;
    int buildDepth_ = 0;
    bool componentsDirty_ = false;
    std::uint64_t hierarchyVersion_ = 1;
    bool runningInEditor_ = false;
    std::string lastSceneError_;
};

}  // namespace wobble
