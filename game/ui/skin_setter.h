// SkinSetter: dresses a character in the skin bought last. At create it finds
// every skinned mesh renderer below it (inactive ones too); at start it gives
// them all skins[unlock index] (the number of skins bought, from the success
// screen), or skins[0] when nothing was bought or the index runs past the list.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace wobble {

class SkinSetter : public Component {
public:
    std::vector<Ref<Material>> skins;  // at least one; element 0 is the default skin
    std::vector<Ref<SkinnedMeshRenderer>> smrArray;

    void OnCreate() override;
    void OnStart() override;
};

}  // namespace wobble
