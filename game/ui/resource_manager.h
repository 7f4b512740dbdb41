// ResourceManager: finds the level's currency counter of a given type among
// the counters on its object and below (inactive ones included).
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "game/base/mono_singleton.h"
#include "game/ui/resource_type.h"

namespace wobble {

class ResourceController;

class ResourceManager : public MonoSingleton<ResourceManager> {
public:
    std::vector<Ref<ResourceController>> resourceControllers;

    void OnCreate() override;
    // The first counter of the type in hierarchy order, or null.
    ResourceController* GetResource(ResourceType resourceType) const;
};

}  // namespace wobble
