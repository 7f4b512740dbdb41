// Registration and behaviour of the theme mesh swapper.
#include "engine/core/fields/component_registry.h"
#include "game/core/theme_manager.h"
#include "game/render/theme_mesh_swapper.h"

namespace wobble {

WOBBLE_RECORD(ThemeMesh) {
    r.Field("style", &ThemeMesh::style);
    r.Field("mesh", &ThemeMesh::mesh);
}

WOBBLE_COMPONENT(ThemeMeshSwapper) {
    t.Field("resetStyles", &ThemeMeshSwapper::resetStyles);
    t.Field("styles", &ThemeMeshSwapper::styles);
    t.Requires<ThemeManager>();
}

void ThemeMeshSwapper::OnCreate() { meshFilter = Ref<MeshFilter>(GetComponent<MeshFilter>()); }

// The theme is read once, at start. The loop does not stop at a match, so with two entries for one
// style the later mesh wins.
void ThemeMeshSwapper::OnStart() {
    ThemeManager* manager = ThemeManager::instance.get();
    MeshFilter* filter = meshFilter.get();
    if (manager == nullptr || filter == nullptr) return;
    for (const ThemeMesh& entry : styles) {
        if (entry.style == manager->theme) filter->mesh = entry.mesh;
    }
}

// resetStyles works as a button: ticking it replaces the list, then it clears itself so later
// edits are kept.
void ThemeMeshSwapper::OnEditorValidate() {
    if (!resetStyles) return;
    resetStyles = false;
    styles.clear();
    // Counts from 0 through Yellow2 inclusive, so a style added after Yellow2 gets no entry until
    // this bound moves.
    for (int s = 0; s <= static_cast<int>(ThemeStyle::Yellow2); ++s) styles.push_back({static_cast<ThemeStyle>(s), nullptr});
}

}  // namespace wobble
