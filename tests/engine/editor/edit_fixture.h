// A small scene for the editor's tests: a group of two prefab blocks (one
// with an override already) and a marker that names itself, and a prefab
// instance at the top; EditProbe is a component with a field of each simple
// kind and a reference.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "tests/support/test_support.h"

namespace wobble {

class GameObject;

class EditProbe : public Component {
public:
    float speed = 0.0f;
    int count = 0;
    bool flag = false;
    Ref<GameObject> target;
};

namespace testing {

inline const std::string kEditScene = R"({
  "name": "S",
  "objects": [
    {"name": "Course", "children": [
      {"prefab": "block", "name": "Ground1", "transform": {"position": [1.0, 0.0, 0], "scale": [12.0, 12.0, 4]}},
      {"prefab": "block", "name": "Ground2", "transform": {"position": [9.5, 0.6, 0]}, "overrides": [{"path": "Block", "components": {"MeshRenderer": {"material": "paint"}}}]},
      {"name": "Marker", "id": "marker", "components": [{"type": "EditProbe", "speed": 2, "target": "@marker"}]}
    ]},
    {"prefab": "thing", "name": "Thing", "transform": {"position": [0, 0.55, 0]}}
  ]
}
)";
// A unit block whose top is at its object's origin, as the level's ground.
inline const char* kEditBlock = R"({"name": "Ground", "children": [
  {"name": "Block", "layer": "Level", "transform": {"position": [0, -0.5, 0]},
   "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "MeshFilter", "mesh": "Box"},
                  {"type": "MeshRenderer", "material": "paint"}]}]})";
inline const char* kEditThing = R"({"name": "Thing", "components": [{"type": "EditProbe", "speed": 3, "count": 1}]})";
inline const char* kEditPaint = R"({"shader": "Shader Graphs/Toon-v5", "properties": {"_tint": "#ff0000"}})";

// The data folder: scene 1 is the scene above.
inline void WriteEditScene(const TempDir& dir) {
    WriteScenes(dir, {}, 2);
    dir.Write("scenes/s1.json", kEditScene);
    dir.Write("prefabs/block.json", kEditBlock);
    dir.Write("prefabs/thing.json", kEditThing);
    dir.Write("materials/paint.json", kEditPaint);
    dir.Write("materials/other.json", kEditPaint);
}

}  // namespace testing
}  // namespace wobble
