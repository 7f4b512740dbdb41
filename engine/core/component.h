// Component: the base of everything attached to a GameObject. The frame loop
// calls its phase hooks; it reaches siblings with GetComponent and runs its own
// routines. Stored references to other objects are Ref<T>.
#pragma once

#include <vector>

#include "engine/core/object_table.h"
#include "engine/core/routine.h"

namespace wobble {

class GameObject;
class Transform;
class World;
class Collider;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled(o.enabled) {}
    ~Component() override = default;

    // Phase hooks, in the order the frame loop reaches them.
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDestroy() {}
    // Authoring-only hooks; the game never calls them.
    virtual void OnEditorValidate() {}
    virtual void OnEditorDebugDraw() {}

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;
    bool IsActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* AddComponent();

    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    bool enabled = true;

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

}  // namespace wobble
