// Sounds as files and as level data: the game's Ogg files decode to what they
// hold, broken bytes are refused with a reason, and a sound named in level
// data is checked when the scene loads (name, file, volume, pitch, fields).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/sound_clip.h"
#include "engine/audio/sound_cue.h"
#include "engine/core/world.h"
#include "engine/core/asset_paths.h"
#include "engine/scene_io/json_fields.h"

namespace wobble {
namespace {

// Built from the source directory given at compile time, so the tests read the repository's own
// sounds whatever folder they are run from.
const std::string kAssets = std::string(WOBBLE_SOURCE_DIR) + "/assets";

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string rather than an error, so callers have to notice that themselves.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The asset root is shared by the whole process, and SoundClip looks its files up under it. The
// fixture points it at the real assets for one test and then puts the old value back, so tests do
// not depend on the order they run in.
class WithAssets : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = AssetRoot();
        SetAssetRoot(kAssets);
    }
    // googletest runs this even after a failed ASSERT in the test body, so the root is restored
    // then too.
    void TearDown() override { SetAssetRoot(saved_); }
    std::string saved_;
};

using SoundClipTest = WithAssets;

TEST_F(SoundClipTest, EverySoundOfTheGameDecodesToShortMonoAudio) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kAssets + "/sounds")) {
        if (entry.path().extension() != ".ogg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::vector<float> samples;
        int rate = 0;
        std::string error;
        // An ASSERT, because a refused stream leaves the rate at 0 and the length below divides by
        // it.
        ASSERT_TRUE(SoundClip::DecodeOgg(ReadFile(entry.path().string()), samples, rate, error)) << error;
        EXPECT_EQ(rate, 22050);
        const float seconds = static_cast<float>(samples.size()) / static_cast<float>(rate);
        // At 22050 Hz these bounds mean at least 662 samples and fewer than 264600.
        EXPECT_GT(seconds, 0.03f);
        EXPECT_LT(seconds, 12.0f);
        float peak = 0.0f;
        for (float s : samples) peak = std::fmax(peak, std::fabs(s));
        // Made to a peak below full scale, and not silent.
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 1.0f);
        ++count;
    }
    // Without this, a folder holding no .ogg files would pass with nothing checked.
    EXPECT_GE(count, 1);
}

TEST_F(SoundClipTest, FindDecodesANamedSoundOnceAndKeepsIt) {
    const SoundClip* coin = SoundClip::Find("coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->name(), "coin");
    EXPECT_EQ(coin->sampleRate(), 22050);
    // The tolerance allows 0.08 to 0.10 s, about 1764 to 2205 samples at this rate.
    EXPECT_NEAR(coin->duration(), 0.09f, 0.01f);
    // The same pointer, not just an equal clip: a second lookup must not decode again.
    EXPECT_EQ(SoundClip::Find("coin"), coin);
    // Missing or unsafe names find nothing.
    EXPECT_EQ(SoundClip::Find("no_such_sound"), nullptr);
    EXPECT_EQ(SoundClip::Find("../fonts/DejaVuSans"), nullptr);
    EXPECT_TRUE(SoundClip::FileExists("key"));
    EXPECT_FALSE(SoundClip::FileExists("no_such_sound"));
}

TEST(SoundClipDecodeTest, BytesThatAreNoOggStreamAreRefusedWithAReason) {
    // Both outputs start with stale values, so the first refusal shows that DecodeOgg clears them
    // rather than leaving them alone.
    std::vector<float> samples{1.0f};
    int rate = 5;
    std::string error;
    // No bytes at all, the right "OggS" page marker with junk behind it, and a longer run without
    // the marker.
    for (const std::string& bytes : {std::string(), std::string("OggS not really"), std::string(4096, '\x7f')}) {
        error.clear();
        EXPECT_FALSE(SoundClip::DecodeOgg(bytes, samples, rate, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(samples.empty());
        EXPECT_EQ(rate, 0);
    }
    // A real stream cut short still decodes what is there, or is refused; it never crashes.
    std::string coin = ReadFile(kAssets + "/sounds/coin.ogg");
    // Also guards the cuts below: with an empty string, size() - 7 would wrap round to a huge
    // number.
    ASSERT_GT(coin.size(), 100u);
    for (std::size_t cut : {coin.size() / 4, coin.size() / 2, coin.size() - 7}) {
        error.clear();
        // Either outcome is allowed, but success must come with samples and refusal with a reason.
        if (SoundClip::DecodeOgg(coin.substr(0, cut), samples, rate, error)) {
            EXPECT_FALSE(samples.empty());
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// The name must be one that no other test decodes, since Find keeps its clips and could answer
// without a file. FileExists says yes here because there is no folder to check against.
TEST(SoundClipDecodeTest, WithoutAnAssetFolderNothingIsReadAndNoNameIsRefused) {
    const std::string saved = AssetRoot();
    SetAssetRoot("");
    EXPECT_EQ(SoundClip::Find("clip_that_was_never_decoded"), nullptr);
    EXPECT_TRUE(SoundClip::FileExists("anything"));
    // Restored by hand, as this test has no fixture. The checks above are EXPECTs, so a failure
    // still reaches this line.
    SetAssetRoot(saved);
}

TEST(SoundClipDecodeTest, NamesArePlainRelativePaths) {
    for (const char* ok : {"coin", "music_blue", "ui/tap-2"}) EXPECT_TRUE(SoundClip::IsValidName(ok)) << ok;
    for (const char* bad : {"", "/etc/passwd", "a//b", "../x", "a/../b", "coin.ogg", "a b", "end/", "%s"}) {
        EXPECT_FALSE(SoundClip::IsValidName(bad)) << bad;
    }
    // Each letter is allowed, so only the length can be the reason for refusal.
    EXPECT_FALSE(SoundClip::IsValidName(std::string(101, 'a')));
}

// --- the authored form ---

class SoundCueFieldTest : public WithAssets {
protected:
    bool Read(const std::string& json, SoundCue& cue, std::string* error = nullptr, bool checkOnly = false) {
        World world;
        LoadContext ctx(world, "");
        ctx.checkOnly = checkOnly;
        ctx.SetFile("level.json");
        bool ok = ReadField(Json::parse(json), cue, ctx, "/objects/0/components/1/collectSound");
        if (error != nullptr) *error = ok ? "" : ctx.error().ToString();
        return ok;
    }
};

TEST_F(SoundCueFieldTest, ASoundIsAnObjectWhoseFieldsKeepTheirDefaultsWhenLeftOut) {
    SoundCue cue;
    ASSERT_TRUE(Read(R"({"sound": "key"})", cue));
    EXPECT_EQ(cue.sound, "key");
    EXPECT_EQ(cue.volume, 1.0f);
    EXPECT_EQ(cue.pitchJitter, SoundCue().pitchJitter);
    ASSERT_TRUE(Read(R"({"sound": "coin", "volume": 0.5, "pitch": 1.5, "pitchJitter": 0.1})", cue));
    EXPECT_EQ(cue.sound, "coin");
    EXPECT_EQ(cue.volume, 0.5f);
    EXPECT_EQ(cue.pitch, 1.5f);
    // 0.1 has no exact binary form, so this needs the parsed number to round to the same float as
    // the literal.
    EXPECT_EQ(cue.pitchJitter, 0.1f);
    // Fields not given keep what was there (a prefab's values under an override).
    ASSERT_TRUE(Read(R"({"volume": 0.25})", cue));
    EXPECT_EQ(cue.sound, "coin");
    EXPECT_EQ(cue.volume, 0.25f);
    EXPECT_EQ(cue.pitch, 1.5f);
    // null is the way to take a sound away; an empty string is refused, as the next test shows.
    ASSERT_TRUE(Read(R"({"sound": null})", cue));
    EXPECT_TRUE(cue.empty());
}

// Playing must not read or decode: a scene loaded to be played decodes its
// effects as it loads; a file that is only checked decodes nothing, and a
// music loop waits for its first play (a level names one for each theme).
TEST_F(SoundCueFieldTest, ASceneLoadedToPlayHasItsEffectsDecodedAndACheckedOneDoesNot) {
    // Each test runs in a process of its own: nothing has decoded these yet.
    ASSERT_EQ(SoundClip::Loaded("unlock"), nullptr);
    ASSERT_EQ(SoundClip::Loaded("music_green"), nullptr);
    SoundCue cue;
    ASSERT_TRUE(Read(R"({"sound": "unlock"})", cue, nullptr, true));
    EXPECT_EQ(cue.sound, "unlock");
    EXPECT_EQ(SoundClip::Loaded("unlock"), nullptr);
    ASSERT_TRUE(Read(R"({"sound": "unlock"})", cue));
    const SoundClip* clip = SoundClip::Loaded("unlock");
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->frameCount(), 0u);
    EXPECT_EQ(cue.clip(), clip);
    SoundCue music;
    ASSERT_TRUE(Read(R"({"sound": "music_green"})", music));
    EXPECT_EQ(SoundClip::Loaded("music_green"), nullptr);
    const SoundClip* loop = music.clip();
    ASSERT_NE(loop, nullptr);
    EXPECT_GT(loop->duration(), 5.0f);
}

TEST_F(SoundCueFieldTest, AnUnusableSoundRefusesTheSceneNamingThePlace) {
    struct Case {
        const char* json;
        const char* says;
    };
    // The first name is well formed and fails only because its file is missing, so this case needs
    // the fixture's asset root. 1e39 fits a double but is beyond the largest float, about 3.4e38.
    for (Case k : {Case{R"({"sound": "no_such_sound"})", "/sound: no sound \"no_such_sound\""},
                   Case{R"({"sound": "../shaders/toon"})", "/sound: expected a sound name"},
                   Case{R"({"sound": ""})", "/sound: expected the name of a sound"},
                   Case{R"({"sound": 7})", "/sound: expected the name of a sound"},
                   Case{R"("key")", "expected an object"},
                   Case{R"({"sound": "key", "volume": 1e39})", "/volume: expected a finite number"},
                   Case{R"({"sound": "key", "loudness": 1})", "/loudness: unknown field"}}) {
        SCOPED_TRACE(k.json);
        SoundCue cue;
        std::string error;
        EXPECT_FALSE(Read(k.json, cue, &error));
        EXPECT_NE(error.find("level.json: /objects/0/components/1/collectSound"), std::string::npos) << error;
        EXPECT_NE(error.find(k.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace wobble
