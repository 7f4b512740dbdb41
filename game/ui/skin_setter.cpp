/*
 * Gathers the renderers in OnCreate and gives them one shared material in OnStart, which is when
 * it asks the success screen for the index that screen loads in its own OnCreate.
 */
#include "game/ui/skin_setter.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "game/ui/success_canvas_manager.h"

namespace wobble {

WOBBLE_COMPONENT(SkinSetter) {
    t.Field("skins", &SkinSetter::skins);
    t.Requires<SuccessCanvasManager>();
}

void SkinSetter::OnCreate() {
    smrArray.clear();
    for (SkinnedMeshRenderer* r : GetComponentsInChildren<SkinnedMeshRenderer>(true)) smrArray.emplace_back(r);
}

void SkinSetter::OnStart() {
    if (skins.empty()) return;
    SuccessCanvasManager* success = SuccessCanvasManager::instance.get();
    // Without a success screen the index is 0, the default skin.
    const int unlockIndex = success != nullptr ? success->GetUnlockIndex() : 0;
    Material* material = skins[0].get();
    for (std::size_t i = 0; i < skins.size(); ++i) {
        // With three skins, index 2 picks the third, while 5 matches none and leaves skins[0].
        if (static_cast<int>(i) == unlockIndex) material = skins[i].get();
    }
    for (const Ref<SkinnedMeshRenderer>& r : smrArray) {
        // A renderer destroyed since create is skipped.
        if (SkinnedMeshRenderer* smr = r.get()) smr->SetMaterial(material);
    }
}

}  // namespace wobble
