/*
 * Gathers the counters under the manager's object once, at creation, and answers lookups with a
 * linear scan of that list, skipping null references. A counter added to the hierarchy later is
 * not found.
 */
#include "game/ui/resource_manager.h"

#include "engine/core/fields/component_registry.h"
#include "game/ui/resource_controller.h"

namespace wobble {

WOBBLE_COMPONENT(ResourceManager) {}

void ResourceManager::OnCreate() {
    MonoSingleton<ResourceManager>::OnCreate();
    resourceControllers.clear();
    for (ResourceController* c : GetComponentsInChildren<ResourceController>(true)) {
        resourceControllers.push_back(Ref<ResourceController>(c));
    }
}

ResourceController* ResourceManager::GetResource(ResourceType resourceType) const {
    for (const Ref<ResourceController>& c : resourceControllers) {
        if (c && c->resourceType == resourceType) return c.get();
    }
    return nullptr;
}

}  // namespace wobble
