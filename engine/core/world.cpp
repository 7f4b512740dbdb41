/*
 * Owns the game objects and runs their components through creation, start, per-phase callbacks and
 * destruction. A component gets OnCreate when attached to an active object, or when the outermost
 * build ends, and OnStart in a later DispatchStart; the physics, update and late-update passes
 * skip it until then. Destroy and LoadScene only record a request, which ProcessDestroys and
 * ProcessSceneLoad carry out. objects_ holds the ownership while the other lists keep raw pointers
 * or Refs, so entries must leave the raw lists before their objects are freed.
 */
#include "engine/core/world.h"

#include <algorithm>

namespace wobble {

World::World() {
    objects_.reserve(1024);
    components_.reserve(4096);
    destroyQueue_.reserve(256);
    timedDestroys_.reserve(256);
    physicsPosed_.reserve(256);
}

World::~World() {
    // Tear down without OnDestroy: the program is ending, nothing observes it.
    routines_.Clear();
    for (auto& o : objects_) {
        for (auto& c : o->components_) c->destroyed_ = true;
    }
    // The raw-pointer lists are emptied before objects_ frees what they point at.
    roots_.clear();
    components_.clear();
    objects_.clear();
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* obj = objects_.back().get();
    if (parent) {
        // Linked directly rather than through SetParent: a new object has no old parent to leave
        // and no world pose to keep.
        obj->transform_.parent_ = parent;
        parent->children_.push_back(&obj->transform_);
        obj->UpdateActiveFlags(parent->gameObject().activeInHierarchy());
    } else {
        roots_.push_back(obj);
    }
    return obj;
}

void World::ReparentRoot(GameObject& object, Transform* oldParent, Transform* newParent) {
    ++hierarchyVersion_;
    // roots_ holds the parentless objects, so a move between two parents leaves it alone and only
    // bumps the version.
    if (oldParent == nullptr && newParent != nullptr) {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
    } else if (oldParent != nullptr && newParent == nullptr) {
        roots_.push_back(&object);
    }
}

void World::OnComponentAttached(Component& c) {
    ++hierarchyVersion_;
    components_.push_back(&c);
    // Three cases: during a build the component is queued for EndBuild; on an active object it is
    // created at once; on an inactive one it waits until OnActivated reaches it through
    // CreatePending.
    if (buildDepth_ > 0) {
        pendingCreate_.push_back(&c);
    } else if (c.gameObject().activeInHierarchy()) {
        CreateComponent(c);
    }
}

void World::CreateComponent(Component& c) {
    if (c.created_ || c.destroyed_) return;
    // Set before the call, so an OnCreate that leads back here cannot run twice.
    c.created_ = true;
    c.OnCreate();
}

void World::OnActivated(GameObject& object) {
    if (buildDepth_ > 0) return;  // EndBuild creates whatever is active then
    CreatePending(object);
}

void World::CreatePending(GameObject& root) {
    if (!root.activeInHierarchy()) return;
    // Index loops: an OnCreate may add components or children.
    for (std::size_t i = 0; i < root.components_.size(); ++i) CreateComponent(*root.components_[i]);
    for (std::size_t i = 0; i < root.transform_.children_.size(); ++i) {
        CreatePending(root.transform_.children_[i]->gameObject());
    }
}

void World::BeginBuild() { ++buildDepth_; }

void World::EndBuild() {
    // Builds nest: going from depth 2 to 1 creates nothing, and only the outermost end does. An
    // EndBuild without a matching begin is ignored.
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    std::vector<Component*> pending;
    // Swapping empties the member list first, so a build begun inside an OnCreate collects into
    // its own list and does not disturb this loop.
    pending.swap(pendingCreate_);
    for (Component* c : pending) {
        // Components skipped as inactive leave the queue for good; CreatePending picks them up
        // once their object is activated.
        if (c->gameObject().activeInHierarchy()) CreateComponent(*c);
    }
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    // Depth first, parent before children, in sibling order. Indexing with a fresh size check
    // tolerates fn appending objects.
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        fn(o);
        for (std::size_t i = 0; i < o.transform().children().size(); ++i) walk(o.transform().children()[i]->gameObject());
    };
    for (std::size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

GameObject* World::FindObject(const std::string& name) const {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& o) {
        // Keeps the first match in walk order and passes over objects already queued for
        // destruction. The walk itself runs to the end even after a match.
        if (found == nullptr && o.name == name && !o.destroyRequested_) found = &o;
    });
    return found;
}

GameObject* World::CloneTree(const GameObject& source, Transform* parent) {
    GameObject* copy = CreateObject(source.name, parent);
    copy->layer = source.layer;
    copy->activeSelf_ = source.activeSelf_;
    copy->UpdateActiveFlags(parent ? parent->gameObject().activeInHierarchy() : true);
    // Fields are copied directly, not through the setters, so the clone starts without the
    // source's physics pose history.
    copy->transform_.localPosition_ = source.transform_.localPosition_;
    copy->transform_.localRotation_ = source.transform_.localRotation_;
    copy->transform_.localScale_ = source.transform_.localScale_;
    for (const auto& c : source.components_) {
        // Without a cloner, only the objects and their transforms are copied.
        if (c->destroyed_ || !cloner_) continue;
        cloner_(*c, *copy);
    }
    for (Transform* child : source.transform_.children_) CloneTree(child->gameObject(), &copy->transform_);
    return copy;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    // The build scope holds back each OnCreate until the whole tree is cloned, so a callback on
    // the root can already find its children. Inside an outer build, creation waits for that one
    // to end.
    BeginBuild();
    GameObject* copy = CloneTree(original, parent);
    EndBuild();
    return copy;
}

void World::Destroy(GameObject* object, float delaySeconds) {
    if (object == nullptr || object->destroyRequested_) return;
    if (delaySeconds > 0.0f) {
        // With preciseTime at 12.0 and a delay of 1.5, the object is queued by the first
        // ProcessDestroys at 13.5 or later. destroyRequested_ stays false until then, so an
        // immediate Destroy can still come first.
        timedDestroys_.push_back({Ref<GameObject>(object), time_.preciseTime + static_cast<double>(delaySeconds)});
        return;
    }
    object->destroyRequested_ = true;
    destroyQueue_.push_back(Ref<GameObject>(object));
}

void World::MarkSurviveSceneLoads(GameObject* object) {
    if (object == nullptr) return;
    // The mark goes on the root because LoadSceneNow tests only roots; the whole tree survives
    // with it.
    GameObject* root = &object->transform().root()->gameObject();
    root->surviveSceneLoad_ = true;
}

void World::DestroyTree(GameObject& object) {
    ++hierarchyVersion_;
    object.destroyRequested_ = true;
    // Children first, so a parent's OnDestroy still finds a consistent world.
    std::vector<Transform*> kids = object.transform_.children_;
    // Walks a copy, since an OnDestroy may change the child list.
    for (Transform* k : kids) DestroyTree(k->gameObject());
    for (auto& c : object.components_) {
        if (c->destroyed_) continue;
        // A component that never had OnCreate gets no OnDestroy. destroyed_ is set after the call,
        // so the component does not yet count as destroyed inside its own callback.
        if (c->created_) c->OnDestroy();
        c->destroyed_ = true;
        routines_.StopAllOwnedBy(c->objectId());
    }
    object.dead_ = true;
}

void World::DestroyNow(GameObject& object) {
    if (!object.IsLive()) return;
    DestroyTree(object);
    Transform* parent = object.transform_.parent_;
    if (parent) {
        auto& sib = parent->children_;
        // Only the top of the tree is unlinked; its descendants stay attached to it. Memory is not
        // freed here but at the end of ProcessDestroys, so pointers held during the drain stay
        // valid.
        sib.erase(std::remove(sib.begin(), sib.end(), &object.transform_), sib.end());
        object.transform_.parent_ = nullptr;
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
    }
    componentsDirty_ = true;
}

void World::ProcessDestroys() {
    if (!timedDestroys_.empty()) {
        for (auto& td : timedDestroys_) {
            // A Ref whose target is already gone tests false and is dropped by the erase below.
            if (td.object && time_.preciseTime >= td.due) {
                Destroy(td.object.get());
                td.object.reset();
            }
        }
        timedDestroys_.erase(std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                                            [](const TimedDestroy& t) { return !t.object; }),
                             timedDestroys_.end());
    }
    if (destroyQueue_.empty() && !componentsDirty_) return;
    // OnDestroy may request more destroys; drain until quiet.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        if (GameObject* o = destroyQueue_[i].get()) DestroyNow(*o);
    }
    destroyQueue_.clear();
    if (!componentsDirty_) return;
    componentsDirty_ = false;
    // The raw-pointer lists are filtered while the flags can still be read; freeing objects_ first
    // would make these predicates read freed memory.
    components_.erase(std::remove_if(components_.begin(), components_.end(), [](Component* c) { return c->destroyed_; }),
                      components_.end());
    pendingCreate_.erase(
        std::remove_if(pendingCreate_.begin(), pendingCreate_.end(), [](Component* c) { return c->destroyed_; }),
        pendingCreate_.end());
    physicsPosed_.erase(std::remove_if(physicsPosed_.begin(), physicsPosed_.end(),
                                       [](const Transform* t) { return t->gameObject().dead_; }),
                        physicsPosed_.end());
    // Objects whose tree was torn down are freed; this releases their handles.
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const std::unique_ptr<GameObject>& o) { return o->dead_; }),
                   objects_.end());
}

void World::SetSceneList(int count, SceneBuilder builder) {
    sceneCount_ = count;
    sceneBuilder_ = std::move(builder);
}

void World::LoadScene(int index) {
    if (index < 0 || index >= sceneCount_) return;
    // The latest request before ProcessSceneLoad wins; an index out of range leaves an earlier one
    // in place.
    pendingScene_ = index;
}

bool World::LoadSceneNow(int index, std::string& error) {
    // Cleared first, so a LoadScene call made by a callback during this load is kept for the next
    // ProcessSceneLoad.
    pendingScene_ = -1;
    if (index < 0 || index >= sceneCount_ || !sceneBuilder_) {
        error = "scene index " + std::to_string(index) + " is not in the scene list";
        lastSceneError_ = error;
        return false;
    }
    std::vector<GameObject*> doomed;
    for (GameObject* r : roots_) {
        if (!r->surviveSceneLoad_) doomed.push_back(r);
    }
    for (GameObject* r : doomed) {
        r->destroyRequested_ = true;
        destroyQueue_.push_back(Ref<GameObject>(r));
    }
    // The old scene is torn down before the new one is built, so FindObject in the builder cannot
    // return one of its objects.
    ProcessDestroys();
    activeSceneIndex_ = index;
    BeginBuild();
    bool ok = sceneBuilder_(index, *this, error);
    // Runs even when the builder failed, to keep the build depth balanced; whatever was built so
    // far stays in the world.
    EndBuild();
    if (!ok) lastSceneError_ = error;
    if (ok && runningInEditor_) DispatchEditorValidate();
    return ok;
}

void World::ProcessSceneLoad() {
    if (pendingScene_ < 0) return;
    std::string error;
    LoadSceneNow(pendingScene_, error);
}

void World::DispatchPhysicsStep() {
    // The count is fixed up front, so components attached by a callback wait for a later pass.
    std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->started_ && c->IsActiveAndEnabled()) c->OnPhysicsStep();
    }
}

void World::ResumePhysicsRoutines() {
    routines_.ResumePhysicsWaiters(time_.frameCount, time_.preciseFixedTime, time_.physicsStepCount);
}

void World::BeginPhysicsPoses() {
    // Must run before the step writes any pose, and EndPhysicsPoses after the last write. A
    // tracked transform that the step leaves alone ends with equal poses and is drawn without
    // blending.
    for (Transform* t : physicsPosed_) t->stepStart_ = t->CurrentPose();
}

void World::EndPhysicsPoses() {
    for (Transform* t : physicsPosed_) t->stepEnd_ = t->CurrentPose();
}

void World::DispatchStart() {
    // Components added by an OnStart are started in the same pass. An object
    // already doomed (a stray single-instance manager destroys itself at
    // create) never starts: it would subscribe to events it cannot outlive.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->started_ && c->created_ && c->IsActiveAndEnabled() && !c->gameObject().IsDestroyRequestedInHierarchy()) {
            // Set before the call, so a nested DispatchStart cannot start the component again.
            c->started_ = true;
            c->OnStart();
        }
    }
}

void World::DispatchUpdate() {
    std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->started_ && c->IsActiveAndEnabled()) c->OnUpdate();
    }
}

void World::ResumeFrameRoutines() {
    // Seconds waits compare against scaled time, so they hold while the time scale is 0.
    routines_.ResumeFrameWaiters(time_.frameCount, time_.preciseTime, time_.physicsStepCount);
}

void World::DispatchLateUpdate() {
    std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->started_ && c->IsActiveAndEnabled()) c->OnLateUpdate();
    }
}

void World::DispatchEditorValidate() {
    // Inactive objects' components too: an edit may be made to any of them.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->destroyed_) c->OnEditorValidate();
    }
}

void World::DispatchEditorDebugDraw() {
    std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // Tests created_ rather than started_, so a component can draw before its OnStart has run.
        if (c->created_ && c->IsActiveAndEnabled()) c->OnEditorDebugDraw();
    }
}

}  // namespace wobble
