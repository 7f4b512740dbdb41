/*
 * Finds registered component types by name or C++ type, scanning in registration order, and copies
 * a component onto another object through its type's entry.
 */
#include "engine/scene_io/component_registry.h"

namespace wobble {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

const ComponentTypeInfo* ComponentRegistry::Find(const std::string& name) const {
    for (const auto& t : types_) {
        if (t->name == name) return t.get();
    }
    return nullptr;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::type_index type) const {
    for (const auto& t : types_) {
        if (t->type == type) return t.get();
    }
    return nullptr;
}

Component* ComponentRegistry::Clone(const Component& source, GameObject& target) const {
    // typeid of a reference gives the object's dynamic type, so a derived component is looked up
    // as itself.
    const ComponentTypeInfo* info = Find(std::type_index(typeid(source)));
    if (info == nullptr) return nullptr;
    return target.Attach(info->clone(source));
}

}  // namespace wobble
