/*
 * Looks up registered component types by name or C++ type, and uses those records to copy
 * components and list their bindable operations. Types are added through the header's macro during
 * static initialisation.
 */
#include "engine/core/fields/component_registry.h"

#include "engine/core/game_object.h"

namespace wobble {

ComponentRegistry& ComponentRegistry::Instance() {
    // Built on first call, so registrations from other source files can run in whatever order.
    static ComponentRegistry registry;
    return registry;
}

const ComponentTypeInfo* ComponentRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it != byName_.end() ? it->second : nullptr;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it != byType_.end() ? it->second : nullptr;
}

Component* ComponentRegistry::Clone(const Component& source, GameObject& target) const {
    // typeid on a reference gives the object's actual class, so an unregistered subclass yields
    // null even if its base is registered.
    const ComponentTypeInfo* info = Find(std::type_index(typeid(source)));
    if (info == nullptr) return nullptr;
    return target.Attach(info->clone(source));
}

std::string ComponentRegistry::OperationsOn(const GameObject& object) const {
    std::string all;
    for (const auto& c : object.components()) {
        const Component& comp = *c;
        const ComponentTypeInfo* info = Find(std::type_index(typeid(comp)));
        if (info == nullptr) continue;
        for (const OperationInfo& op : info->operations) all += (all.empty() ? "" : ", ") + info->name + "." + op.name;
    }
    return all.empty() ? "none" : all;
}

}  // namespace wobble
