// Every screen of the game at the three portrait screens we design for
// (540 x 960, 1080 x 1920, 1440 x 3200) and at the sizes a phone browser
// gives the game (439 x 780 held sideways, 780 x 1688), from the real level data: the start
// screen, the settings panel, play with a tutorial prompt up, the success
// panel with its buy button and the fail panel. On each, the parts that show
// together keep apart (and clear of the jelly), every label's height is
// within its share of the screen, and labels carry their outline. Each is
// written as a PNG to the screens folder for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/camera/camera_brain.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"
#include "game/records/ghost_jelly.h"
#include "game/testtools/route_bot.h"
#include "tests/display/display_fixture.h"

#ifndef WOBBLE_SCREENS_DIR
#define WOBBLE_SCREENS_DIR "screens"
#endif

namespace wobble {
namespace {

struct ScreenSize {
    int w, h;
};

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Inside(const Rect& o) const { return x0 >= o.x0 - 0.5f && y0 >= o.y0 - 0.5f && x1 <= o.x1 + 0.5f && y1 <= o.y1 + 0.5f; }
};

std::string Describe(const Rect& r) {
    return "[" + std::to_string(static_cast<int>(r.x0)) + ", " + std::to_string(static_cast<int>(r.y0)) + " .. " +
           std::to_string(static_cast<int>(r.x1)) + ", " + std::to_string(static_cast<int>(r.y1)) + "]";
}

class OverlayLayoutTest : public ::testing::TestWithParam<ScreenSize> {
protected:
    void Boot(const std::string& settings = "") {
        if (testing::SharedContext() == nullptr) GTEST_SKIP() << "no GL";
        size = GetParam();
        t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data", settings, size.w, size.h);
        std::string err;
        ASSERT_TRUE(t.engine->Boot(1, err)) << err;
    }
    World& world() { return t.world(); }
    // Game time passes without drawing; only the shot is drawn.
    void Seconds(float s) { t.Frames(static_cast<int>(std::ceil(s * 60.0f))); }

    GameObject& At(const std::string& path) {
        Transform* tr = nullptr;
        std::size_t slash = path.find('/');
        if (GameObject* root = world().FindObject(path.substr(0, slash))) {
            tr = slash == std::string::npos ? &root->transform() : root->transform().Find(path.substr(slash + 1));
        }
        if (tr == nullptr) throw std::runtime_error("no element " + path);
        return tr->gameObject();
    }
    Rect RectOf(const std::string& path) {
        UiElement* e = At(path).GetComponent<UiElement>();
        Vec3 c[4];
        e->GetScreenCorners(c);
        Rect r{c[0].x, c[0].y, c[0].x, c[0].y};
        for (const Vec3& p : c) {
            r.x0 = std::min(r.x0, p.x);
            r.y0 = std::min(r.y0, p.y);
            r.x1 = std::max(r.x1, p.x);
            r.y1 = std::max(r.y1, p.y);
        }
        return r;
    }
    // The jelly as the camera shows it: the box around its particles, in pixels.
    Rect Jelly() {
        SoftBodyActor* body = PlayerController::instance->softbody.get();
        Camera* cam = t.engine->cameraBrain().MainCamera();
        Rect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (int i = 0; i < body->particleCount(); ++i) {
            Vec3 p = cam->WorldToScreenPoint(body->ParticlePosition(i), size.w, size.h);
            r.x0 = std::min(r.x0, p.x);
            r.y0 = std::min(r.y0, p.y);
            r.x1 = std::max(r.x1, p.x);
            r.y1 = std::max(r.y1, p.y);
        }
        return r;
    }
    void ExpectApart(const std::string& a, const std::string& b) {
        Rect ra = RectOf(a), rb = RectOf(b);
        EXPECT_FALSE(ra.Overlaps(rb)) << a << " " << Describe(ra) << " overlaps " << b << " " << Describe(rb);
    }
    void ExpectClearOfJelly(const std::string& a) {
        Rect ra = RectOf(a), jelly = Jelly();
        EXPECT_FALSE(ra.Overlaps(jelly)) << a << " " << Describe(ra) << " covers the jelly " << Describe(jelly);
    }
    void ExpectOnScreen(const std::string& a) {
        Rect ra = RectOf(a);
        EXPECT_TRUE(ra.Inside({0, 0, static_cast<float>(size.w), static_cast<float>(size.h)})) << a << " " << Describe(ra);
    }
    // The label's line height on screen, as a share of the screen's height, is within [lo, hi].
    void ExpectTextShare(const std::string& path, float lo, float hi) {
        GameObject& o = At(path);
        Text* text = o.GetComponent<Text>();
        ASSERT_NE(text, nullptr) << path;
        UiElement* e = o.GetComponent<UiElement>();
        Vec3 c[4];
        e->GetScreenCorners(c);
        float scale = e->size().y > 0.0f ? (c[1] - c[0]).Magnitude() / e->size().y : 1.0f;
        float share = text->fontSize * scale / static_cast<float>(size.h);
        EXPECT_GE(share, lo) << path << ": a line is " << share * 100.0f << " % of the screen's height";
        EXPECT_LE(share, hi) << path << ": a line is " << share * 100.0f << " % of the screen's height";
        // The line fits its box, so it is not squeezed or cut.
        EXPECT_LE(text->fontSize, e->size().y + 0.5f) << path;
    }
    // Draws one frame; the image for the pixel checks.
    ImageRgba8 Draw() {
        GlRenderer* gl = testing::InstallRenderer(*t.engine, 4);
        t.Frames(1);
        ImageRgba8 img;
        EXPECT_TRUE(gl->ReadPixels(img));
        return img;
    }
    // Draws one frame and writes it; the image for the pixel checks.
    ImageRgba8 Shot(const std::string& name) {
        ImageRgba8 img = Draw();
        std::filesystem::create_directories(WOBBLE_SCREENS_DIR);
        std::string file = std::string(WOBBLE_SCREENS_DIR) + "/" + name + "_" + std::to_string(size.w) + "x" +
                           std::to_string(size.h) + ".png";
        EXPECT_TRUE(WritePngFile(file, img));
        return img;
    }
    // Light letters read on anything only with a dark rim: inside the label's
    // box there are pixels of the letters' own colour and dark ones around them.
    void ExpectOutlined(const ImageRgba8& img, const std::string& path) {
        Rect r = RectOf(path);
        const Rgba c = At(path).GetComponent<Text>()->color;
        const testing::Pixel want = testing::FromColor(c.r, c.g, c.b);
        int letters = 0, dark = 0;
        for (int y = std::max(0, static_cast<int>(r.y0)); y < std::min(img.height, static_cast<int>(r.y1)); ++y) {
            for (int x = std::max(0, static_cast<int>(r.x0)); x < std::min(img.width, static_cast<int>(r.x1)); ++x) {
                testing::Pixel p = testing::At(img, x, y);
                int lum = (p.r * 2126 + p.g * 7152 + p.b * 722) / 10000;
                letters += testing::Near(p, want, 30) ? 1 : 0;
                dark += lum < 70 ? 1 : 0;
            }
        }
        EXPECT_GT(letters, 20) << path;
        EXPECT_GT(dark, letters / 4) << path << ": light letters without a dark rim";
    }
    // The contrast of a label's letters with the backing it sits on, as
    // drawn: the letters' colour is the mean of the pixels near the label's
    // own colour; the backing's is the mean of a strip of it beside the
    // label, along the backing's edge away from the letters and their rim.
    // Relative luminance and the ratio as the web's accessibility guidelines
    // define them.
    static float Luminance(float r, float g, float b) {
        auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * lin(r / 255.0f) + 0.7152f * lin(g / 255.0f) + 0.0722f * lin(b / 255.0f);
    }
    void ExpectContrast(const ImageRgba8& img, const std::string& label, const std::string& backing, float least) {
        const Rect r = RectOf(label), back = RectOf(backing);
        const Rgba c = At(label).GetComponent<Text>()->color;
        const testing::Pixel want = testing::FromColor(c.r, c.g, c.b);
        double letters[3] = {0, 0, 0};
        int n = 0;
        for (int y = std::max(0, static_cast<int>(r.y0)); y < std::min(img.height, static_cast<int>(r.y1)); ++y) {
            for (int x = std::max(0, static_cast<int>(r.x0)); x < std::min(img.width, static_cast<int>(r.x1)); ++x) {
                const testing::Pixel p = testing::At(img, x, y);
                if (!testing::Near(p, want, 40)) continue;
                letters[0] += p.r;
                letters[1] += p.g;
                letters[2] += p.b;
                ++n;
            }
        }
        ASSERT_GT(n, 20) << label << ": no letters drawn";
        // The backing's right end, at mid height, clear of its rounded corners.
        const float inset = 0.06f * (back.x1 - back.x0);
        double around[3] = {0, 0, 0};
        int m = 0;
        const int ym = static_cast<int>(0.5f * (back.y0 + back.y1));
        for (int y = ym - 3; y <= ym + 3; ++y) {
            for (int x = static_cast<int>(back.x1 - 2.0f * inset); x < static_cast<int>(back.x1 - inset); ++x) {
                const testing::Pixel p = testing::At(img, x, y);
                around[0] += p.r;
                around[1] += p.g;
                around[2] += p.b;
                ++m;
            }
        }
        ASSERT_GT(m, 0);
        const float lf = Luminance(static_cast<float>(letters[0] / n), static_cast<float>(letters[1] / n), static_cast<float>(letters[2] / n));
        const float lb = Luminance(static_cast<float>(around[0] / m), static_cast<float>(around[1] / m), static_cast<float>(around[2] / m));
        const float ratio = (std::max(lf, lb) + 0.05f) / (std::min(lf, lb) + 0.05f);
        EXPECT_GE(ratio, least) << label << " on " << backing << ": contrast " << ratio << " : 1";
    }
    void StartLevel() {
        Seconds(1.2f);
        GameManager::instance->StartGame();
    }

    // The share of the screen's height that a line of each kind of label may
    // take: from a 9:20 phone (where the layout has height to spare) to 9:16.
    static constexpr float kBigLo = 0.04f, kBigHi = 0.075f;     // headlines, the level, what was earned
    static constexpr float kTitleLo = 0.035f, kTitleHi = 0.07f; // a panel's title
    static constexpr float kBodyLo = 0.028f, kBodyHi = 0.06f;   // prompts, counts, prices, rows

    ScreenSize size{};
    testing::TestEngine t;
};

TEST_P(OverlayLayoutTest, StartScreen) {
    Boot();
    Seconds(1.5f);
    for (const char* p : {"Overlay/Counters", "Overlay/LevelLabel", "Overlay/MainMenuPanel/SettingsButton",
                          "Overlay/MainMenuPanel/StartHint", "Tutorial/Prompts/HandPrompt/Label"}) {
        ExpectOnScreen(p);
    }
    ExpectApart("Overlay/Counters", "Overlay/LevelLabel");
    ExpectApart("Overlay/MainMenuPanel/SettingsButton", "Overlay/LevelLabel");
    ExpectApart("Overlay/MainMenuPanel/SettingsButton", "Overlay/Counters");
    ExpectOnScreen("Overlay/MainMenuPanel/LevelMapButton");
    ExpectApart("Overlay/MainMenuPanel/LevelMapButton", "Overlay/MainMenuPanel/SettingsButton");
    ExpectApart("Overlay/MainMenuPanel/LevelMapButton", "Overlay/LevelLabel");
    ExpectApart("Overlay/MainMenuPanel/LevelMapButton", "Overlay/Counters");
    ExpectApart("Tutorial/Prompts/HandPrompt/Label", "Overlay/LevelLabel");
    ExpectApart("Tutorial/Prompts/HandPrompt/Label", "Overlay/MainMenuPanel/StartHint");
    ExpectClearOfJelly("Tutorial/Prompts/HandPrompt/Label");
    ExpectClearOfJelly("Overlay/MainMenuPanel/StartHint");
    ExpectTextShare("Overlay/LevelLabel", kBigLo, kBigHi);
    ExpectTextShare("Overlay/Counters/GoldCounter/GoldText", kBodyLo, kBodyHi);
    ExpectTextShare("Tutorial/Prompts/HandPrompt/Label", kBodyLo, kBodyHi);
    ImageRgba8 img = Shot("start");
    ExpectOutlined(img, "Tutorial/Prompts/HandPrompt/Label");
    ExpectOutlined(img, "Overlay/LevelLabel");
}

TEST_P(OverlayLayoutTest, SettingsPanel) {
    Boot();
    Seconds(1.5f);
    Button& gear = *At("Overlay/MainMenuPanel/SettingsButton").GetComponent<Button>();
    gear.Tap();
    Seconds(0.6f);
    ASSERT_GT(At("Overlay/MainMenuPanel/SettingsPanel").GetComponent<PanelGroup>()->alpha, 0.99f);
    const std::string card = "Overlay/MainMenuPanel/SettingsPanel/Card";
    ExpectOnScreen(card);
    const std::vector<std::string> rows = {card + "/Title", card + "/SoundRow", card + "/MusicRow", card + "/HapticsRow",
                                           card + "/GhostRow"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(RectOf(rows[i]).Inside(RectOf(card))) << rows[i];
        for (std::size_t j = i + 1; j < rows.size(); ++j) ExpectApart(rows[i], rows[j]);
    }
    for (const char* row : {"/SoundRow", "/MusicRow", "/HapticsRow", "/GhostRow"}) {
        ExpectApart(card + row + "/Label", card + row + "/Track");
        ExpectTextShare(card + row + "/Label", kBodyLo, kBodyHi);
    }
    ExpectApart(card + "/CloseButton", card + "/Title");
    ExpectOnScreen(card + "/CloseButton");
    ExpectTextShare(card + "/Title", kTitleLo, kTitleHi);
    ImageRgba8 img = Shot("settings");
    ExpectOutlined(img, card + "/Title");
    // The start prompt lies under the panel: drawn again without it, the
    // picture changes nowhere outside the card, so none of its letters peek out.
    const std::string prompt = "Tutorial/Prompts/HandPrompt";
    PanelGroup& promptGroup = *At(prompt).GetComponent<PanelGroup>();
    ASSERT_GT(promptGroup.alpha, 0.99f);
    promptGroup.alpha = 0.0f;
    const ImageRgba8 without = Draw();
    promptGroup.alpha = 1.0f;
    const Rect band = RectOf(prompt + "/Label"), cover = RectOf(card);
    int peeking = 0;
    for (int y = std::max(0, static_cast<int>(band.y0)); y < std::min(img.height, static_cast<int>(band.y1) + 1); ++y) {
        for (int x = 0; x < img.width; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            if (fx >= cover.x0 && fx <= cover.x1 && fy >= cover.y0 && fy <= cover.y1) continue;
            peeking += testing::Near(testing::At(img, x, y), testing::At(without, x, y), 6) ? 0 : 1;
        }
    }
    EXPECT_EQ(peeking, 0) << "the start prompt shows beside the settings card " << Describe(cover);
}

TEST_P(OverlayLayoutTest, PlayWithATutorialPrompt) {
    Boot();
    // Played by the route bot until the first prompt of the tutorial is up.
    RouteBot bot(world(), *t.platform);
    PanelGroup* down = At("Tutorial/Prompts/DownPrompt").GetComponent<PanelGroup>();
    for (int i = 0; i < 60 * 20 && down->alpha < 0.99f; ++i) {
        bot.Drive();
        t.Frames(1);
    }
    ASSERT_GT(down->alpha, 0.99f) << "the route never brought up the first prompt";
    ExpectOnScreen("Tutorial/Prompts/DownPrompt/Label");
    ExpectClearOfJelly("Tutorial/Prompts/DownPrompt/Backing");
    ExpectApart("Tutorial/Prompts/DownPrompt/Backing", "Overlay/LevelLabel");
    ExpectApart("Overlay/GamePanel/PauseButton", "Overlay/LevelLabel");
    ExpectApart("Overlay/GamePanel/PauseButton", "Overlay/Counters");
    ExpectTextShare("Tutorial/Prompts/DownPrompt/Label", kBodyLo, kBodyHi);
    // The hearts and the keys: at the top, in a row of their own under the
    // level's number, clear of the counters, the buttons and the jelly.
    for (const char* hud : {"Overlay/Hud/Hearts", "Overlay/Hud/Keys"}) {
        ExpectOnScreen(hud);
        ExpectApart(hud, "Overlay/LevelLabel");
        ExpectApart(hud, "Overlay/Counters");
        ExpectApart(hud, "Overlay/GamePanel/PauseButton");
        ExpectApart(hud, "Tutorial/Prompts/DownPrompt/Backing");
        ExpectClearOfJelly(hud);
        EXPECT_GT(RectOf(hud).y0, 0.7f * static_cast<float>(size.h)) << hud << " is not near the top";
    }
    ExpectApart("Overlay/Hud/Hearts", "Overlay/Hud/Keys");
    ExpectTextShare("Overlay/Hud/Keys/KeysText", kBodyLo, kBodyHi);
    // A heart is as tall as a line of the counts, give or take.
    const Rect heart = RectOf("Overlay/Hud/Hearts/Heart0");
    EXPECT_GE((heart.y1 - heart.y0) / static_cast<float>(size.h), kBodyLo);
    ImageRgba8 img = Shot("play_prompt");
    ExpectOutlined(img, "Tutorial/Prompts/DownPrompt/Label");
    ExpectOutlined(img, "Overlay/Hud/Keys/KeysText");
}

// The hint of a locked gate, as it shows when the jelly reaches the bars:
// clear of the row of hearts and keys and the rest of the top, and legible.
TEST_P(OverlayLayoutTest, LockedGateHint) {
    Boot();
    StartLevel();
    Seconds(1.0f);
    const std::string hint = "FinishGate/LockedHint/HintPanel";
    At(hint).GetComponent<PanelGroup>()->alpha = 1.0f;
    for (const char* part : {"/Backing", "/Label", "/KeyIcon"}) ExpectOnScreen(hint + part);
    for (const char* other : {"Overlay/Hud/Hearts", "Overlay/Hud/Keys", "Overlay/LevelLabel", "Overlay/Counters",
                              "Overlay/GamePanel/PauseButton"}) {
        ExpectApart(hint + "/Backing", other);
    }
    ExpectApart(hint + "/KeyIcon", hint + "/Label");
    EXPECT_TRUE(RectOf(hint + "/KeyIcon").Inside(RectOf(hint + "/Backing")));
    ExpectClearOfJelly(hint + "/Backing");
    ExpectTextShare(hint + "/Label", kBodyLo, kBodyHi);
    ImageRgba8 img = Shot("locked_gate_hint");
    ExpectOutlined(img, hint + "/Label");
    ExpectContrast(img, hint + "/Label", hint + "/Backing", 4.5f);
}

TEST_P(OverlayLayoutTest, SuccessPanelWithAFullBar) {
    // The bar fills with this win, and there is gold enough to buy.
    Boot(R"({"qm_unlockPercentage": 0.8, "t_Gold_count": 400})");
    StartLevel();
    Seconds(0.5f);
    GameManager::instance->EndGame(true);
    Seconds(4.5f);
    const std::string panel = "Overlay/SuccessPanel";
    ASSERT_TRUE(At(panel + "/BuyButton").activeInHierarchy());
    ASSERT_TRUE(At(panel + "/ContinueButton").activeInHierarchy());
    const std::vector<std::string> parts = {panel + "/Headline",         panel + "/EarnedGroup",
                                            panel + "/ProgressionGroup", panel + "/ProgressionGroup/CostText",
                                            panel + "/ProgressionGroup/PercentText", panel + "/BuyButton",
                                            panel + "/ContinueButton",   "Overlay/LevelLabel",
                                            "Overlay/Counters",          panel + "/Records"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ExpectOnScreen(parts[i]);
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            // The price and the percent belong to the picture they stand by.
            if (parts[i] == panel + "/ProgressionGroup" && parts[j].rfind(panel + "/ProgressionGroup/", 0) == 0) continue;
            ExpectApart(parts[i], parts[j]);
        }
    }
    ExpectApart(panel + "/ProgressionGroup/CostText/CostCoin", panel + "/EarnedGroup");
    ExpectApart(panel + "/BuyButton/BuyCostText", panel + "/BuyButton/BuyIcon");
    EXPECT_TRUE(RectOf(panel + "/BuyButton/BuyIcon").Inside(RectOf(panel + "/BuyButton")));
    // No part of the panel but its dim covers the jelly.
    for (const char* p : {"/ProgressionGroup", "/ProgressionGroup/CostText", "/ProgressionGroup/PercentText", "/Headline",
                          "/EarnedGroup", "/BuyButton", "/ContinueButton", "/Records"}) {
        ExpectClearOfJelly(panel + p);
    }
    // The run's medals, time, best and par keep apart inside their block.
    const std::vector<std::string> records = {panel + "/Records/MedalFinished", panel + "/Records/MedalUnderPar",
                                              panel + "/Records/MedalNoHit", panel + "/Records/RunBest",
                                              panel + "/Records/RunTime", panel + "/Records/RunPar"};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_TRUE(RectOf(records[i]).Inside(RectOf(panel + "/Records"))) << records[i];
        for (std::size_t j = i + 1; j < records.size(); ++j) ExpectApart(records[i], records[j]);
    }
    for (const char* label : {"/Records/RunBest", "/Records/RunTime", "/Records/RunPar"}) {
        ExpectTextShare(panel + label, kBodyLo, kBodyHi);
    }
    ExpectTextShare(panel + "/Headline", kBigLo, kBigHi);
    ExpectTextShare(panel + "/EarnedGroup/EarnedText", kBigLo, kBigHi);
    ExpectTextShare(panel + "/ProgressionGroup/CostText", kBodyLo, kBodyHi);
    ExpectTextShare(panel + "/ProgressionGroup/PercentText", kBodyLo, kBodyHi);
    ExpectTextShare(panel + "/BuyButton/BuyCostText", kBodyLo, kBodyHi);
    ImageRgba8 img = Shot("success_full");
    ExpectOutlined(img, panel + "/ProgressionGroup/PercentText");
}

TEST_P(OverlayLayoutTest, PauseMenu) {
    Boot();
    StartLevel();
    Seconds(1.0f);
    At("Overlay/GamePanel/PauseButton").GetComponent<Button>()->Tap();
    Seconds(0.4f);  // the menu's fade runs on wall-clock time
    ASSERT_GT(At("Overlay/PauseMenu").GetComponent<PanelGroup>()->alpha, 0.99f);
    const std::string card = "Overlay/PauseMenu/Card";
    ExpectOnScreen(card);
    const std::vector<std::string> parts = {card + "/Title", card + "/ResumeButton", card + "/RestartButton",
                                            card + "/LevelsButton"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(RectOf(parts[i]).Inside(RectOf(card))) << parts[i];
        for (std::size_t j = i + 1; j < parts.size(); ++j) ExpectApart(parts[i], parts[j]);
    }
    for (const char* button : {"/ResumeButton", "/RestartButton", "/LevelsButton"}) {
        ExpectApart(card + button + "/Icon", card + button + "/Label");
        ExpectTextShare(card + button + "/Label", kBodyLo, kBodyHi);
    }
    ExpectTextShare(card + "/Title", kTitleLo, kTitleHi);
    ImageRgba8 img = Shot("pause");
    ExpectOutlined(img, card + "/Title");
}

TEST_P(OverlayLayoutTest, LevelMap) {
    // Eight levels on: medals and times on the first, the eighth to play.
    Boot(R"({"t_lastPlayedStage": 8, "t_cumulativeStages": 8,
             "rec_level1_best": 11.56, "rec_level1_underPar": 1, "rec_level1_noHit": 1, "rec_level2_best": 27.4, "rec_level2_noHit": 1,
             "rec_level3_best": 31.08, "rec_level3_underPar": 1, "rec_level4_best": 35.5,
             "rec_level5_best": 29.94, "rec_level5_underPar": 1, "rec_level5_noHit": 1, "rec_level6_best": 64.02, "rec_level6_noHit": 1,
             "rec_level7_best": 33.2, "rec_level7_underPar": 1, "rec_level7_noHit": 1})");
    Seconds(1.5f);
    At("Overlay/MainMenuPanel/LevelMapButton").GetComponent<Button>()->Tap();
    Seconds(0.4f);
    ASSERT_GT(At("Overlay/LevelMap").GetComponent<PanelGroup>()->alpha, 0.99f);
    const std::string card = "Overlay/LevelMap/Card";
    ExpectOnScreen(card);
    std::vector<std::string> parts = {card + "/Title", card + "/NextButton", card + "/PageText"};
    for (int level = 1; level <= 12; ++level) parts.push_back(card + "/Level" + std::to_string(level));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(RectOf(parts[i]).Inside(RectOf(card))) << parts[i];
        for (std::size_t j = i + 1; j < parts.size(); ++j) ExpectApart(parts[i], parts[j]);
    }
    ExpectApart(card + "/CloseButton", card + "/Title");
    ExpectOnScreen(card + "/CloseButton");
    // Inside a tile its number, medals and time keep apart.
    const std::string tile = card + "/Level6";
    for (const char* a : {"/Number", "/Medals", "/Time"}) {
        EXPECT_TRUE(RectOf(tile + a).Inside(RectOf(tile))) << a;
    }
    ExpectApart(tile + "/Number", tile + "/Medals");
    ExpectApart(tile + "/Medals", tile + "/Time");
    ExpectTextShare(card + "/Title", kTitleLo, kTitleHi);
    ExpectTextShare(tile + "/Number", kBodyLo, kBodyHi);
    ExpectTextShare(tile + "/Time", kBodyLo, kBodyHi);
    ImageRgba8 img = Shot("level_map");
    ExpectOutlined(img, card + "/Title");
}

TEST_P(OverlayLayoutTest, GhostBesideTheJelly) {
    Boot();
    // A first run: the route bot's, full speed, won after a few seconds.
    RouteBot bot(world(), *t.platform);
    for (int i = 0; i < 60 * 6; ++i) {
        bot.Drive();
        t.Frames(1);
    }
    ASSERT_TRUE(GameManager::instance->isLevelActive);
    GameManager::instance->EndGame(true);
    for (int finger = 0; finger < 4; ++finger) {
        if (t.platform->IsDown(finger)) t.platform->Release(finger);
    }
    Seconds(0.5f);
    // Again, at a gentler push: the best run goes on ahead, a faint jelly.
    GameManager::instance->RestartStage();
    t.Frames(1);
    StartLevel();
    const float w = static_cast<float>(size.w), h = static_cast<float>(size.h);
    t.platform->Press(0, {w * 0.5f, h * 0.3f});
    t.Frames(2);
    t.platform->Move(0, {w * 0.56f, h * 0.3f});
    Seconds(1.6f);
    GhostJelly* ghost = world().FindComponents<GhostJelly>(true).at(0);
    ASSERT_TRUE(ghost->playing());
    Camera* cam = t.engine->cameraBrain().MainCamera();
    const Vec3 g = cam->WorldToScreenPoint(ghost->transform().position(), size.w, size.h);
    const Rect jelly = Jelly();
    EXPECT_GT(g.x, jelly.x1) << "the ghost is ahead, beside the jelly";
    EXPECT_LT(g.x, w);
    EXPECT_GT(g.y, 0.0f);
    EXPECT_LT(g.y, h);
    Shot("ghost");
}

TEST_P(OverlayLayoutTest, FailPanel) {
    Boot();
    StartLevel();
    Seconds(0.5f);
    GameManager::instance->EndGame(false);
    Seconds(1.2f);
    const std::string panel = "Overlay/FailPanel";
    const std::string headline = panel + "/HeadlineBacking/Headline";
    const std::string retry = panel + "/RetryButton";
    ExpectOnScreen(panel + "/HeadlineBacking");
    ExpectOnScreen(retry);
    EXPECT_TRUE(RectOf(headline).Inside(RectOf(panel + "/HeadlineBacking")));
    EXPECT_TRUE(RectOf(retry + "/RetryLabel").Inside(RectOf(retry)));
    ExpectApart(retry + "/RetryIcon", retry + "/RetryLabel");
    ExpectApart(panel + "/HeadlineBacking", "Overlay/LevelLabel");
    ExpectApart(panel + "/HeadlineBacking", retry);
    ExpectClearOfJelly(panel + "/HeadlineBacking");
    ExpectClearOfJelly(retry);
    ExpectTextShare(headline, kBigLo, kBigHi);
    ExpectTextShare(retry + "/RetryLabel", kBodyLo, kBodyHi);
    EXPECT_EQ(At(retry + "/RetryLabel").GetComponent<Text>()->text, "RETRY");
    ImageRgba8 img = Shot("fail");
    ExpectOutlined(img, headline);
    // Both texts read: their letters against what lies around them as drawn,
    // at a contrast of at least 4.5 : 1.
    ExpectContrast(img, headline, panel + "/HeadlineBacking", 4.5f);
    ExpectContrast(img, retry + "/RetryLabel", retry, 4.5f);
}

INSTANTIATE_TEST_SUITE_P(Phones, OverlayLayoutTest,
                         ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920}, ScreenSize{1440, 3200},
                                           ScreenSize{439, 780}, ScreenSize{780, 1688}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace wobble
