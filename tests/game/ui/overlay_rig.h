// A small game for the screen and economy tests: the entry scene and level
// scenes made of the game's own managers and overlay prefabs (copied from
// data/prefabs, optionally with overrides), an engine over them, and helpers
// that run seconds of game time and tap overlay elements where they are drawn.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/settings/file_storage.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/resource_controller.h"
#include "game/ui/resource_manager.h"
#include "game/ui/success_canvas_manager.h"
#include "tests/support/test_support.h"

namespace wobble::testing {

class OverlayRig {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    // The success screen's unlockables as the economy tests count them: three
    // skins at 150, 300 and 500 gold, whatever the game's own list holds.
    static constexpr const char* kThreeUnlockables =
        R"("unlockSprites": [{"sprite": "skins/skin_1", "cost": 150}, {"sprite": "skins/skin_2", "cost": 300},
                             {"sprite": "skins/skin_3", "cost": 500}])";
    // Overrides of the success screen's fields (JSON members, without braces), the three unlockables first.
    static std::string SuccessOverrides(const std::string& fields = "") {
        return R"([{"path": "SuccessPanel", "components": {"SuccessCanvasManager": {)" + std::string(kThreeUnlockables) +
               (fields.empty() ? "" : ", " + fields) + "}}}]";
    }

    // Levels 1..levels hold the managers and the overlay; `overrides` is a JSON
    // array of prefab overrides for the overlay, `extra` more objects (JSON
    // text without brackets) for every level.
    void Write(int levels = 3, const std::string& overrides = "[]", const std::string& extra = "") {
        // Every prefab and material of the game: the overlay and the managers
        // place prefabs of their own (the ghost, the pause menu, the level map).
        for (const char* folder : {"prefabs", "materials"}) {
            std::filesystem::create_directories(dir.File(folder));
            for (const auto& entry : std::filesystem::directory_iterator(std::string(WOBBLE_SOURCE_DIR) + "/data/" + folder)) {
                std::filesystem::copy_file(entry.path(), dir.File(std::string(folder) + "/" + entry.path().filename().string()),
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
        std::map<int, std::string> scenes;
        scenes[0] = R"([{"name": "Entry", "components": [{"type": "EntrySceneHandler"}]}])";
        std::string level = R"([{"prefab": "level_managers", "id": "managers"},
                                {"prefab": "overlay", "id": "overlay", "overrides": )" +
                            overrides + "}" + (extra.empty() ? "" : ", " + extra) + "]";
        for (int i = 1; i <= levels; ++i) scenes[i] = level;
        WriteScenes(dir, scenes, levels + 1);
    }

    // Boots `scene` with the settings in memory (optionally preset).
    void Boot(int scene, const std::string& settings = "", int width = 540, int height = 960) {
        t = MakeEngine(dir.path(), settings, width, height);
        std::string err;
        // A level that does not boot ends the test here rather than in a null manager.
        if (!t.engine->Boot(scene, err)) throw std::runtime_error("the level did not boot: " + err);
    }
    // Boots `scene` with the settings in a file, as the program keeps them.
    void BootWithFile(int scene, const std::string& settingsFile) {
        t = MakeEngine(dir.path());
        t.engine->AttachSettings(std::make_unique<SettingsStore>(std::make_unique<FileStorage>(settingsFile)));
        std::string err;
        // A level that does not boot ends the test here rather than in a null manager.
        if (!t.engine->Boot(scene, err)) throw std::runtime_error("the level did not boot: " + err);
    }

    World& world() { return t.world(); }
    SettingsStore& store() { return t.settings(); }
    void Frames(int n) { t.Frames(n, kDt); }
    void Seconds(float s) { Frames(static_cast<int>(std::ceil(s / kDt - 1e-4f))); }

    GameObject* Find(const std::string& name) { return world().FindObject(name); }
    // An object of the overlay by its path below the overlay's root ("FailPanel/RetryButton").
    GameObject& At(const std::string& path) {
        GameObject* root = Find("Overlay");
        Transform* t = root ? root->transform().Find(path) : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : *root;
    }
    template <class T>
    T* Get(const std::string& name) {
        GameObject* o = Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // The centre of an element as drawn, in pixels.
    static Vec2 Centre(GameObject& o) {
        UiElement* e = o.GetComponent<UiElement>();
        if (e == nullptr) return {o.transform().position().x, o.transform().position().y};
        Vec3 c[4];
        e->GetScreenCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    // A press and a release a frame later, with a frame after that.
    void TapAt(Vec2 at, int finger = 0) {
        t.platform->Press(finger, at);
        Frames(1);
        t.platform->Release(finger);
        Frames(1);
    }
    void Tap(GameObject& o) { TapAt(Centre(o)); }

    GameManager& gm() { return *GameManager::instance; }
    CanvasManager& canvas() { return *CanvasManager::instance; }
    SuccessCanvasManager& success() { return *SuccessCanvasManager::instance; }
    ResourceController& gold() { return *ResourceManager::instance->GetResource(ResourceType::Gold); }
    std::string LevelLabel() { return canvas().levelText->text; }

    // Starts the level, wins it and lets the success screen play out.
    void WinLevel() {
        gm().StartGame();
        Frames(1);
        gm().EndGame(true);
        Seconds(4.5f);
    }

    TempDir dir;
    TestEngine t;
};

}  // namespace wobble::testing
