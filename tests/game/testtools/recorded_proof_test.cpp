// A level's proof recorded in the editor and replayed as the tests replay it:
// the editor plays the recording as a fresh run of the program would (after a
// play that moved the clocks, the settings and the random numbers on), so the
// replay wins on the same frame with the same world, bit for bit. A lost
// recording, or one of a scene with unsaved edits, saves nothing. And every
// proof saved beside a level in the game's data wins its level.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/world.h"
#include "engine/editor/editor_session.h"
#include "engine/runtime/world_state.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"
#include "game/testtools/proof_replay.h"
#include "game/testtools/route_bot.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;
using testing::GameDataDir;

PlayOutcome Outcome() {
    GameManager* gm = GameManager::instance.get();
    if (gm == nullptr || !gm->hasEnded()) return PlayOutcome::Playing;
    return gm->isLevelSuccessful ? PlayOutcome::Won : PlayOutcome::Lost;
}

class RecordedProofTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(GameDataDir(), dir.path() + "/data", fs::copy_options::recursive);
        // Proofs already in the game's data are not this test's.
        std::error_code ec;
        fs::remove_all(dir.path() + "/data/scenes/proofs", ec);
        t = testing::MakeEngine(data(), "", 1280, 800);
        session = std::make_unique<EditorSession>(*t.engine, data());
        session->SetOutcome(Outcome);
        std::string error;
        ASSERT_TRUE(session->Open(1, error)) << error;
    }
    std::string data() const { return dir.path() + "/data"; }
    // Frames as the editor's loop runs them, the bot's fingers on the screen;
    // the world's hash and frame count when the level ends.
    void Run(RouteBot& bot, int maxFrames, bool untilEditing, std::uint64_t* hashAtEnd = nullptr, long long* frames = nullptr) {
        long long n = 0;
        for (int i = 0; i < maxFrames; ++i) {
            bot.Drive();
            t.engine->RunFrame(session->NextFrameDelta(1.0f / 60.0f));
            ++n;
            if (Outcome() != PlayOutcome::Playing && hashAtEnd != nullptr && *hashAtEnd == 0) {
                *hashAtEnd = WorldStateHash(*t.engine);
                if (frames != nullptr) *frames = n;
            }
            session->AfterFrame();
            if (untilEditing && session->mode() == EditorMode::Editing) return;
        }
    }

    testing::TempDir dir;
    testing::TestEngine t;
    std::unique_ptr<EditorSession> session;
};

TEST_F(RecordedProofTest, ARecordedWinReplaysToTheSameFrameAndWorld) {
    std::string error;
    // A play first, which moves the clocks, the random numbers and the
    // progress on; the recording must not start from any of that.
    ASSERT_TRUE(session->Play(error)) << error;
    RouteBot first(t.world(), *t.platform);
    Run(first, 400, false);
    session->StopPlay();
    EXPECT_EQ(session->mode(), EditorMode::Editing);
    // The designer lets go of the mouse before recording.
    if (t.platform->IsDown(0)) t.platform->Release(0);
    t.engine->RunFrame(session->NextFrameDelta(1.0f / 60.0f));

    ASSERT_TRUE(session->RecordProof(error)) << error;
    EXPECT_EQ(session->mode(), EditorMode::Recording);
    RouteBot bot(t.world(), *t.platform);
    std::uint64_t hash = 0;
    long long frames = 0;
    Run(bot, 60 * 120, true, &hash, &frames);
    ASSERT_EQ(session->mode(), EditorMode::Editing) << session->status();
    const std::string proof = "scenes/proofs/level1.fingers";
    EXPECT_EQ(session->status(), "proof saved to " + proof + " (" + std::to_string(frames) + " frames)");
    EXPECT_EQ(EditorSession::ProofFileFor("scenes/level1.json"), proof);
    EXPECT_EQ(EditorSession::ProofFileFor("scenes/tests/demo.json"), "scenes/tests/proofs/demo.fingers");
    EXPECT_EQ(SceneOfProof(proof), "scenes/level1.json");
    ASSERT_TRUE(fs::exists(data() + "/" + proof));

    // The editor's game goes first: its managers are the one instance of
    // each a program holds.
    session.reset();
    t.engine.reset();
    ProofRun run;
    ASSERT_TRUE(ReplayProof(data(), proof, run, error)) << error;
    EXPECT_TRUE(run.won);
    EXPECT_EQ(run.frames, frames);
    EXPECT_EQ(WorldStateHashText(run.hash), WorldStateHashText(hash));
}

TEST_F(RecordedProofTest, ALostRecordingSavesNothingAndUnsavedEditsRecordNone) {
    std::string error;
    ASSERT_TRUE(session->RecordProof(error)) << error;
    for (int i = 0; i < 30; ++i) {
        t.engine->RunFrame(session->NextFrameDelta(1.0f / 60.0f));
        session->AfterFrame();
    }
    GameManager::instance->EndGame(false);  // as if the last hit landed
    t.engine->RunFrame(session->NextFrameDelta(1.0f / 60.0f));
    session->AfterFrame();
    EXPECT_EQ(session->mode(), EditorMode::Editing);
    EXPECT_NE(session->status().find("lost: no proof saved"), std::string::npos) << session->status();
    EXPECT_FALSE(fs::exists(data() + "/scenes/proofs"));

    // An edit not yet saved: the proof would be of a level no file holds.
    ASSERT_TRUE(session->editor().Select("Key", error)) << error;
    ASSERT_TRUE(session->editor().MoveBy({0.25f, 0, 0}, error)) << error;
    EXPECT_FALSE(session->RecordProof(error));
    EXPECT_NE(error.find("save the scene first"), std::string::npos) << error;
    EXPECT_EQ(session->mode(), EditorMode::Editing);
    EXPECT_FALSE(fs::exists(data() + "/scenes/proofs"));
    // The edit is still there.
    EXPECT_TRUE(session->editor().dirty());
    ASSERT_NE(session->editor().primary(), nullptr);
    EXPECT_EQ(session->editor().primary()->name, "Key");
}

// Play from here: the jelly starts where the designer points, the level runs,
// and stopping brings the scene back as the document has it.
TEST_F(RecordedProofTest, PlayFromHereStartsTheJellyAtThePointerAndStopGoesBack) {
    session->SetPlayerFinder([](const GameObject& o) { return o.GetComponent<PlayerController>() != nullptr; });
    const std::string before = session->editor().text();
    const Vec3 start = PlayerController::instance->transform().position();
    std::string error;
    ASSERT_TRUE(session->PlayFrom({12, 3, 0}, error)) << error;
    EXPECT_EQ(session->mode(), EditorMode::Playing);
    testing::ExpectNear(PlayerController::instance->transform().position(), {12, 3, 0}, 0.05f);
    const std::int64_t steps = t.world().time().physicsStepCount;
    for (int i = 0; i < 30; ++i) t.engine->RunFrame(session->NextFrameDelta(1.0f / 60.0f));
    EXPECT_GT(t.world().time().physicsStepCount, steps);
    session->StopPlay();
    EXPECT_EQ(session->mode(), EditorMode::Editing);
    testing::ExpectNear(PlayerController::instance->transform().position(), start, 0.05f);
    EXPECT_EQ(session->editor().text(), before);
    EXPECT_FALSE(session->editor().dirty());
    EXPECT_EQ(session->editor().history().undoCount(), 0u);
}

// Every proof saved beside a level in the game's data.
std::vector<std::string> SavedProofs() {
    std::vector<std::string> out;
    for (const auto& f : fs::recursive_directory_iterator(GameDataDir() + "/scenes")) {
        if (f.path().extension() == ".fingers" && f.path().parent_path().filename() == "proofs") {
            out.push_back(fs::relative(f.path(), GameDataDir()).string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

class SavedProofTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SavedProofTest, WinsItsLevel) {
    ProofRun run;
    std::string error;
    ASSERT_TRUE(ReplayProof(GameDataDir(), GetParam(), run, error)) << error;
    EXPECT_TRUE(run.won) << GetParam() << " does not win " << run.scene << (run.lost ? ": the level was lost" : "")
                         << " after " << run.frames << " frames";
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SavedProofTest);
INSTANTIATE_TEST_SUITE_P(EveryLevelProof, SavedProofTest, ::testing::ValuesIn(SavedProofs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace wobble
