// LevelChecks: what the editor's checks panel lists about a level as it
// stands, each finding with the object it is about (the panel selects it):
//   - solids of two different pieces that overlap (deeper than a touch): a
//     piece left inside another, a copy dropped on its original;
//   - a key without a live finish gate to open, a lever without a door, a
//     door that no lever opens;
//   - a gate the level's route stops short of;
//   - a piece whose middle lies outside the level's bounds (the open sky
//     above counts in), or a level without bounds.
// The game's own levels have no findings (a test says so).
//
//   auto findings = CheckLevel(world, [&](GameObject& o) { return editor.WrittenObject(&o); });
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wobble {

class GameObject;
class World;

struct LevelFinding {
    std::string message;
    GameObject* object = nullptr;
};

// The piece an object belongs to (a prefab instance's root for its parts);
// two parts of one piece may overlap. Null: the object is a piece of its own.
using PieceOf = std::function<GameObject*(GameObject&)>;

// How deep two solids may run into each other before it counts (world units):
// pieces laid edge to edge touch, which is fine.
inline constexpr float kOverlapSlack = 0.05f;

std::vector<LevelFinding> CheckLevel(World& world, const PieceOf& pieceOf);

}  // namespace wobble
