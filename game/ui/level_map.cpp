/*
 * Builds one tile per level from an authored template, shows them a page at a time, and starts the
 * level whose tile is tapped. OnCreate makes and places the tiles once, in scene order, so the
 * other methods can take tiles_[i] to stand for scene i + 1. Show rewrites the tiles from the
 * stored records before it fades the panel in. A tap goes from the tile's button through
 * LevelMapTile::Play to LevelMap::Play, which checks that the level may be played, covers the
 * screen and hands over to GameManager::PlayStage.
 */
#include "game/ui/level_map.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/settings/settings_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/records/level_records.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/pause_controller.h"

namespace wobble {

WOBBLE_COMPONENT(LevelMapTile) {
    t.Field("level", &LevelMapTile::level);
    t.Operation("Play", &LevelMapTile::Play);
}

WOBBLE_COMPONENT(LevelMap) {
    t.Requires<GameManager>();
    t.Requires<CanvasManager>();
    t.Field("panel", &LevelMap::panel);
    t.Field("tileTemplate", &LevelMap::tileTemplate);
    t.Field("pageText", &LevelMap::pageText);
    t.Field("previousButton", &LevelMap::previousButton);
    t.Field("nextButton", &LevelMap::nextButton);
    t.Field("columns", &LevelMap::columns);
    t.Field("rows", &LevelMap::rows);
    t.Field("tileStep", &LevelMap::tileStep);
    t.Field("lockedColor", &LevelMap::lockedColor);
    t.Field("openColor", &LevelMap::openColor);
    t.Field("currentColor", &LevelMap::currentColor);
    t.Field("medalOffColor", &LevelMap::medalOffColor);
    t.Field("fadeSeconds", &LevelMap::fadeSeconds);
    t.Operation("Show", &LevelMap::Show);
    t.Operation("Hide", &LevelMap::Hide);
    t.Operation("NextPage", &LevelMap::NextPage);
    t.Operation("PreviousPage", &LevelMap::PreviousPage);
}

void LevelMapTile::Play() {
    if (LevelMap* map = LevelMap::instance.get()) map->Play(level);
}

namespace {

// Looks a named part of a tile up, by a path such as "Medals/Finished" for nested ones. Null when
// the child or its component is missing, so a template may leave parts out and the callers skip
// them.
template <class T>
T* ChildComponent(GameObject& tile, const char* name) {
    Transform* t = tile.transform().Find(name);
    return t != nullptr ? t->gameObject().GetComponent<T>() : nullptr;
}

// A tile's button plays the tile's own level (copies of the template would
// otherwise all call the template's).
void BindTile(GameObject& tile) {
    Button* button = tile.GetComponent<Button>();
    if (button == nullptr) return;
    button->onTap.clear();
    TapBinding play;
    // "Play" is the operation registered for LevelMapTile above. If it cannot be bound, the button
    // is left with no action at all.
    if (play.Bind(tile, "Play")) button->onTap.push_back(play);
}

}  // namespace

void LevelMap::OnCreate() {
    MonoSingleton<LevelMap>::OnCreate();
    if (panel) {
        panel->alpha = 0.0f;
        panel->receivesPresses = false;
    }
    // Both are at least 1 from here on, because their product is the divisor in the paging
    // arithmetic below.
    if (columns < 1) columns = 1;
    if (rows < 1) rows = 1;
    GameObject* first = tileTemplate.get();
    UiElement* firstElement = first != nullptr ? first->GetComponent<UiElement>() : nullptr;
    if (first == nullptr || firstElement == nullptr || first->GetComponent<LevelMapTile>() == nullptr) return;
    // Scene 0 is not a level: with 5 scenes the levels are 1 to 4.
    const int levels = world().sceneCount() - 1;
    const Vec2 origin = firstElement->CurrentAnchoredPosition();
    const int perPage = columns * rows;
    for (int i = 0; i < levels; ++i) {
        // The template itself serves as level 1. It has been renamed and bound by the time the
        // copies are made, so each copy needs its own name, level and binding set below.
        GameObject* tile = i == 0 ? first : world().Instantiate(*first, first->transform().parent());
        tile->name = TileName(i + 1);
        tile->GetComponent<LevelMapTile>()->level = i + 1;
        BindTile(*tile);
        // With 3 columns and 4 rows, i = 16 (level 17) gives slot 16 % 12 = 4, which is column 1,
        // row 1, one step across and one down from the template. Tiles of different pages share
        // the same places; ShowPage keeps one page active.
        const int slot = i % perPage;
        const Vec2 at{origin.x + tileStep.x * static_cast<float>(slot % columns),
                      origin.y + tileStep.y * static_cast<float>(slot / columns)};
        tile->GetComponent<UiElement>()->SetAnchoredPosition(at);
        tiles_.emplace_back(tile);
    }
    if (levels <= 0) first->SetActive(false);
    ShowPage(0);
}

int LevelMap::pageCount() const {
    const int perPage = columns * rows;
    // Rounds up: 13 tiles at 12 a page give (13 + 11) / 12 = 2. An empty map counts as one page,
    // so the last page index in ShowPage never falls below 0.
    return tiles_.empty() ? 1 : (static_cast<int>(tiles_.size()) + perPage - 1) / perPage;
}

GameObject* LevelMap::Tile(int index) const {
    if (index < 1 || index > static_cast<int>(tiles_.size())) return nullptr;
    return tiles_[static_cast<std::size_t>(index - 1)].get();
}

bool LevelMap::IsReached(int index) const {
    if (index < 1 || index >= world().sceneCount()) return false;
    const SettingsStore& store = *world().Get<SettingsStore>();
    if (store.GetInt(GameManager::randomizeStagesKey, 0) != 0) return true;
    const GameManager* gm = GameManager::instance.get();
    const int goesOnFrom = gm != nullptr ? gm->ContinueStage() : store.GetInt(GameManager::lastPlayedStageKey, 1);
    if (index <= goesOnFrom) return true;
    // A level beyond the continue point is still open if its record says it was finished.
    return LevelRecords::Read(store, LevelRecords::LevelIdOf(world(), index)).finished;
}

void LevelMap::Refresh() {
    const SettingsStore& store = *world().Get<SettingsStore>();
    const GameManager* gm = GameManager::instance.get();
    // Without a GameManager, -1 matches no level and no tile is marked as the current one.
    const int goesOnFrom = gm != nullptr ? gm->ContinueStage() : -1;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        GameObject* tile = tiles_[i].get();
        if (tile == nullptr) continue;
        const int level = static_cast<int>(i) + 1;
        const bool reached = IsReached(level);
        const LevelRecord record = LevelRecords::Read(store, LevelRecords::LevelIdOf(world(), level));
        if (Image* back = tile->GetComponent<Image>()) {
            // Being locked is tested first, so the current colour can only go to a level that is
            // reached.
            const Rgba& c = !reached ? lockedColor : (level == goesOnFrom ? currentColor : openColor);
            back->color = c;
        }
        if (Button* b = tile->GetComponent<Button>()) b->interactable = reached;
        if (Text* number = ChildComponent<Text>(*tile, "Number")) {
            number->text = std::to_string(level);
            number->color.a = reached ? 1.0f : 0.45f;
        }
        if (Image* lock = ChildComponent<Image>(*tile, "Lock")) lock->gameObject().SetActive(!reached);
        static const char* const kMedals[3] = {"Medals/Finished", "Medals/UnderPar", "Medals/NoHit"};
        static const int kBits[3] = {kMedalFinished, kMedalUnderPar, kMedalNoHit};
        for (int m = 0; m < 3; ++m) {
            if (Image* medal = ChildComponent<Image>(*tile, kMedals[m])) {
                medal->gameObject().SetActive(reached);
                medal->color = (record.medals & kBits[m]) != 0 ? Rgba{1.0f, 1.0f, 1.0f, 1.0f} : medalOffColor;
            }
        }
        if (Text* time = ChildComponent<Text>(*tile, "Time")) {
            time->text = reached && record.finished ? LevelRecords::FormatSeconds(record.bestSeconds) : std::string();
        }
    }
}

void LevelMap::ShowPage(int page) {
    const int pages = pageCount();
    // The page is clamped here, so NextPage and PreviousPage can pass page_ + 1 or page_ - 1
    // unchecked, and Show can pass a page past the end.
    if (page < 0) page = 0;
    if (page >= pages) page = pages - 1;
    page_ = page;
    const int perPage = columns * rows;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (GameObject* tile = tiles_[i].get()) tile->SetActive(static_cast<int>(i) / perPage == page_);
    }
    if (pageText) pageText->text = std::to_string(page_ + 1) + " / " + std::to_string(pages);
    if (previousButton) previousButton->gameObject().SetActive(page_ > 0);
    if (nextButton) nextButton->gameObject().SetActive(page_ + 1 < pages);
}

void LevelMap::Show() {
    if (leaving_) return;
    Refresh();
    // Open on the page of the level the game goes on from.
    const GameManager* gm = GameManager::instance.get();
    const int current = gm != nullptr ? gm->ContinueStage() : 1;
    // Levels count from 1 and pages from 0, hence the - 1: at 12 a page, level 12 gives 11 / 12 =
    // 0 and level 13 gives 12 / 12 = 1.
    ShowPage((current - 1) / (columns * rows));
    Fade(true);
}

void LevelMap::Hide() {
    if (!leaving_) Fade(false);
}

void LevelMap::NextPage() { ShowPage(page_ + 1); }

void LevelMap::PreviousPage() { ShowPage(page_ - 1); }

void LevelMap::Fade(bool show) {
    // Changes at once, not when the fade ends, so Play already refuses a tap on a map that is
    // fading out.
    shown_ = show;
    if (!panel) return;
    panel->receivesPresses = show;
    if (TweenSystem* tw = world().Get<TweenSystem>()) {
        // Unscaled, because the map can be opened from the pause menu, where the time scale is 0
        // and a scaled tween would stand still.
        tw->Alpha(*panel, show ? 1.0f : 0.0f, fadeSeconds).SetUpdate(TweenUpdate::Unscaled);
    } else {
        panel->alpha = show ? 1.0f : 0.0f;
    }
}

void LevelMap::Play(int index) {
    if (leaving_ || !shown_ || !IsReached(index)) return;
    GameManager* gm = GameManager::instance.get();
    if (gm == nullptr) return;
    // The level on the start screen now: it is there already.
    if (index == world().activeSceneIndex() && !PauseController::IsPaused() && !gm->isLevelActive && !gm->hasEnded()) {
        // Closing the map is enough only if this is also the stage the game continues from. Any
        // other level goes through PlayStage below, even when its scene is the active one.
        if (index == gm->ContinueStage()) {
            Hide();
            return;
        }
    }
    // Stays set from here on, so further taps, Show and Hide do nothing while the screen is being
    // covered.
    leaving_ = true;
    if (panel) panel->receivesPresses = false;
    auto go = [index] {
        // The pause ends before the stage changes, so the time scale and the sounds are restored
        // first. Both instances are looked up when this runs, which may be half a second after the
        // tap, and index is captured by value because Play has returned by then.
        if (PauseController* pause = PauseController::instance.get()) pause->EndPauseForLeaving();
        if (GameManager* manager = GameManager::instance.get()) manager->PlayStage(index);
    };
    // The screen is covered on wall-clock time: the map may be open over a paused level.
    CanvasManager* canvas = CanvasManager::instance.get();
    Image* fader = canvas != nullptr ? canvas->screenFader.get() : nullptr;
    TweenSystem* tw = world().Get<TweenSystem>();
    // With nothing to fade, the level is started at once.
    if (fader == nullptr || tw == nullptr) {
        go();
        return;
    }
    fader->pressTarget = true;
    fader->SetAlpha(0.0f);
    // The fader is driven from here and not through CanvasManager::FadeOutScreen, whose tween is
    // not set to unscaled time and would never complete over a paused level.
    tw->Alpha(*fader, 1.0f, 0.5f).SetUpdate(TweenUpdate::Unscaled).OnComplete(go);
}

}  // namespace wobble
