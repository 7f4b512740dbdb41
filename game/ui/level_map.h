// LevelMap: the map of the levels, opened from the start screen (and from
// the pause menu). A page of tiles, one per level of the scene list in play
// order; each level reached so far shows its number, the medals won there
// and its best time, and a tap plays it. A level not yet reached is locked.
// The stage the game continues from is marked; playing it is playing on as
// usual, while playing any other level plays it again (GameManager::PlayStage:
// its win pays as usual and leads back, the progress stays where it was).
//
// The tiles are copies of one authored tile (the template, laid out as the
// first tile), made as the scene opens; their texts and colours are written
// each time the map opens, never while the game plays.
//
//   "LevelMap": {"panel": "@levelMapGroup", "grid": "@levelGrid", "tileTemplate": "@levelTile",
//                "pageText": "@levelPage", "previousButton": "@levelPrev", "nextButton": "@levelNext"}
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "game/base/mono_singleton.h"

namespace wobble {

class Button;
class GameObject;
class Image;
class PanelGroup;
class Text;
class UiElement;

// One tile's button target: plays its level.
class LevelMapTile : public Component {
public:
    int level = 0;  // scene index

    void Play();
};

class LevelMap : public MonoSingleton<LevelMap> {
public:
    // --- authored ---
    Ref<PanelGroup> panel;          // the map, hidden until opened
    Ref<GameObject> tileTemplate;   // the first tile; the others are copies of it
    Ref<Text> pageText;             // "1 / 2"
    Ref<Button> previousButton;
    Ref<Button> nextButton;
    int columns = 3;
    int rows = 4;
    Vec2 tileStep{156.0f, -162.0f};  // overlay pixels from one tile to the next across and down
    Rgba lockedColor{0.3f, 0.32f, 0.42f, 1.0f};
    Rgba openColor{0.3f, 0.55f, 0.95f, 1.0f};
    Rgba currentColor{0.98f, 0.64f, 0.2f, 1.0f};
    Rgba medalOffColor{0.08f, 0.1f, 0.2f, 0.45f};
    float fadeSeconds = 0.2f;       // wall-clock seconds to open or close

    void OnCreate() override;

    void Show();
    void Hide();
    void NextPage();
    void PreviousPage();
    // Plays the level of scene `index` if it is reached (a tile's tap).
    void Play(int index);

    bool shown() const { return shown_; }
    int page() const { return page_; }
    int pageCount() const;
    int levelCount() const { return static_cast<int>(tiles_.size()); }
    // A level the player has reached: up to the stage the game continues
    // from, every level once the random phase has begun, any level won.
    bool IsReached(int index) const;
    // The tile of scene `index` (1 ..), or null.
    GameObject* Tile(int index) const;

    static std::string TileName(int index) { return "Level" + std::to_string(index); }

private:
    void Refresh();
    void ShowPage(int page);
    void Fade(bool show);

    std::vector<Ref<GameObject>> tiles_;  // tiles_[i] plays scene i + 1
    int page_ = 0;
    bool shown_ = false;
    bool leaving_ = false;
};

}  // namespace wobble
