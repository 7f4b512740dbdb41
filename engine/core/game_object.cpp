/*
 * Attaches components and keeps each object's cached activeInHierarchy flag in step with its own
 * flag and its ancestors'. Both paths finish updating the object before they notify the World,
 * since the World may then run component code.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace wobble {

GameObject::GameObject(World& world, std::string name_) : name(std::move(name_)), world_(&world), transform_(*this) {}

GameObject::~GameObject() = default;

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    world_->OnComponentAttached(*raw);
    return raw;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_.parent();
    // A root has no parent to switch it off, so it counts as having an active one.
    RefreshActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    // The old value is kept so the World hears only of a change from inactive to active.
    bool was = activeInHierarchy_;
    UpdateActiveFlags(parentActive);
    // Flags first, then creation: an OnCreate may look at its children.
    if (activeInHierarchy_ && !was) world_->OnActivated(*this);
}

void GameObject::UpdateActiveFlags(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (Transform* child : transform_.children()) child->gameObject().UpdateActiveFlags(activeInHierarchy_);
}

}  // namespace wobble
