// ThemeMeshSwapper: at start, gives its object's MeshFilter the mesh authored
// for the level's theme (the last matching entry of `styles`; none matching
// keeps the authored mesh, a matching entry without a mesh leaves none).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/core/theme_style.h"

namespace wobble {

struct ThemeMesh {
    using AuthoredRecord = void;
    ThemeStyle style = ThemeStyle::Blue;
    MeshHandle mesh;
};

class ThemeMeshSwapper : public Component {
public:
    bool resetStyles = false;  // editor only: rebuilds `styles` with one empty entry per theme
    std::vector<ThemeMesh> styles;
    Ref<MeshFilter> meshFilter;

    void OnCreate() override;
    void OnStart() override;
    void OnEditorValidate() override;
};

}  // namespace wobble
