// The sounds a player hears, recorded by the audio system while the route bot
// plays level 1 headless from the start screen to the success panel: the
// jelly landing, the key, the gate opening, the fanfare and the coins ticking
// into the counter, in that order; and nothing at all with sound switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/headless_audio_output.h"
#include "engine/core/asset_paths.h"
#include "game/core/game_manager.h"
#include "game/testtools/route_bot.h"
#include "game/ui/success_canvas_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

struct Played {
    std::string name;
    double time;
    float volume;
};

class GameSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = AssetRoot();
        // The real clips: what is recorded is also decoded and mixed.
        SetAssetRoot(std::string(WOBBLE_SOURCE_DIR) + "/assets");
    }
    void TearDown() override { SetAssetRoot(saved_); }

    // Plays level 1 with the bot until the payout has reached the counter.
    std::vector<Played> PlayLevelOne(const std::string& settings = "") {
        loudest = 0.0f;
        t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data", settings);
        if (auto* out = dynamic_cast<HeadlessAudioOutput*>(&t.engine->audio().output())) out->SetMixing(true);
        std::string err;
        EXPECT_TRUE(t.engine->Boot(1, err)) << err;
        RouteBot bot(t.world(), *t.platform);
        int afterWin = -1;
        for (int frame = 0; frame < 60 * 120 && afterWin != 0; ++frame) {
            GameManager* gm = GameManager::instance.get();
            // Once won, the bot would tap continue: let the success screen play out instead.
            if (gm != nullptr && gm->hasEnded()) {
                if (afterWin < 0) afterWin = 60 * 4;
                --afterWin;
            } else {
                bot.Drive();
            }
            t.engine->RunFrame(1.0f / 60.0f);
            auto* out = dynamic_cast<HeadlessAudioOutput*>(&t.engine->audio().output());
            if (out != nullptr) loudest = std::max(loudest, out->lastPeak());
        }
        EXPECT_TRUE(GameManager::instance && GameManager::instance->isLevelSuccessful) << "the bot did not win level 1";
        std::vector<Played> out;
        const AudioSystem& audio = t.engine->audio();
        for (std::size_t i = 0; i < audio.logSize(); ++i) {
            const PlayedSound& p = audio.logEntry(i);
            if (p.bus == AudioBus::Sound) out.push_back({*p.name, p.time, p.volume});
        }
        return out;
    }

    testing::TestEngine t;
    float loudest = 0.0f;
    std::string saved_;
};

// The first place at or after `from` where `name` was played; -1 when it never was.
int IndexOf(const std::vector<Played>& played, const std::string& name, int from = 0) {
    for (int i = std::max(from, 0); i < static_cast<int>(played.size()); ++i) {
        if (played[static_cast<std::size_t>(i)].name == name) return i;
    }
    return -1;
}

std::string Listing(const std::vector<Played>& played) {
    std::string s;
    for (const Played& p : played) s += "  " + std::to_string(p.time) + " " + p.name + "\n";
    return s;
}

TEST_F(GameSoundsTest, TheRouteThroughLevelOneSoundsItsMomentsInOrder) {
    std::vector<Played> played = PlayLevelOne();
    SCOPED_TRACE(Listing(played));
    int land = IndexOf(played, "land");
    int key = IndexOf(played, "key", land);
    int gate = IndexOf(played, "gate", key);
    int success = IndexOf(played, "success", gate);
    int coin = IndexOf(played, "coin", success);
    ASSERT_GE(land, 0);
    ASSERT_GT(key, land);
    ASSERT_GT(gate, key);
    ASSERT_GT(success, gate);
    ASSERT_GT(coin, success);
    // The last key opens the gate in the same moment; the fanfare comes as the
    // jelly enters it, the coins once the payout has flown (a second later and more).
    EXPECT_EQ(played[static_cast<std::size_t>(gate)].time, played[static_cast<std::size_t>(key)].time);
    EXPECT_GT(played[static_cast<std::size_t>(coin)].time, played[static_cast<std::size_t>(success)].time + 1.0);
    // One tick for every icon of the payout, none before the fanfare.
    int ticks = 0;
    for (const Played& p : played) ticks += p.name == "coin" ? 1 : 0;
    EXPECT_EQ(ticks, SuccessCanvasManager::instance->iconCount);
    EXPECT_EQ(IndexOf(played, "coin"), coin);
    for (const Played& p : played) EXPECT_GT(p.volume, 0.0f) << p.name;
    // The clips were decoded and mixed: the headless output heard them.
    EXPECT_GT(loudest, 0.1f);
}

TEST_F(GameSoundsTest, WithSoundSwitchedOffTheSameRouteIsSilent) {
    std::vector<Played> played = PlayLevelOne(R"({"t_soundOn": 0, "t_musicOn": 0})");
    EXPECT_TRUE(played.empty()) << Listing(played);
    EXPECT_EQ(t.engine->audio().logSize(), 0u);
    EXPECT_EQ(loudest, 0.0f);
    // Music alone stays on when only the sound is off.
    PlayLevelOne(R"({"t_soundOn": 0})");
    ASSERT_GE(t.engine->audio().logSize(), 1u);
    EXPECT_EQ(t.engine->audio().logEntry(0).bus, AudioBus::Music);
    EXPECT_EQ(*t.engine->audio().logEntry(0).name, "music_blue");
}

}  // namespace
}  // namespace wobble
