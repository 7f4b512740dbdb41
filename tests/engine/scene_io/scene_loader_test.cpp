// The level loader: fields of every kind, prefabs with overrides, references,
// and strict, all-or-nothing refusal of bad data with a precise message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/scene_io/scene_loader.h"
#include "tests/support/test_support.h"

namespace wobble {

// Both names are expected in the error for an unknown one: "Medium" is answered with "Slow, Fast".
enum class LoaderTestMode { Slow = 0, Fast = 1 };
WOBBLE_ENUM(LoaderTestMode, {"Slow", 0}, {"Fast", 1});

// The tests set speed alone, so limits shows whether a partly written record keeps its other
// defaults.
struct LoaderTestRecord {
    using AuthoredRecord = void;
    float speed = 1.5f;
    Vec2 limits{0, 1};
};
WOBBLE_RECORD(LoaderTestRecord) {
    r.Field("speed", &LoaderTestRecord::speed);
    r.Field("limits", &LoaderTestRecord::limits);
}

// Several defaults are not zero, such as 7, 0.5 and "none", so a field that was left alone can be
// told from one that was cleared.
struct LoaderTestHolder : Component {
    int count = 7;
    float ratio = 0.5f;
    bool flag = false;
    std::string label = "none";
    Vec3 offset{};
    Quat turn{};
    Rgba tint{1, 1, 1, 1};
    LoaderTestMode mode = LoaderTestMode::Slow;
    LoaderTestRecord record;
    std::vector<int> list;
    Ref<GameObject> target;
    Ref<LoaderTestHolder> peer;
    // Not in the field table, so a level cannot set it; it counts the calls of OnCreate and
    // nothing else changes it.
    int created = 0;
    void OnCreate() override { ++created; }
};
WOBBLE_COMPONENT(LoaderTestHolder) {
    t.Field("count", &LoaderTestHolder::count);
    t.Field("ratio", &LoaderTestHolder::ratio);
    t.Field("flag", &LoaderTestHolder::flag);
    t.Field("label", &LoaderTestHolder::label);
    t.Field("offset", &LoaderTestHolder::offset);
    t.Field("turn", &LoaderTestHolder::turn);
    t.Field("tint", &LoaderTestHolder::tint);
    t.Field("mode", &LoaderTestHolder::mode);
    t.Field("record", &LoaderTestHolder::record);
    t.Field("list", &LoaderTestHolder::list);
    t.Field("target", &LoaderTestHolder::target);
    t.Field("peer", &LoaderTestHolder::peer);
}

// Has no data: its presence in a scene is what counts for the requirement below.
struct LoaderTestManager : Component {};
WOBBLE_COMPONENT(LoaderTestManager) {}
struct LoaderTestNeedsManager : Component {};
// Makes a scene with this component invalid unless a LoaderTestManager is somewhere in it, not
// necessarily on the same object.
WOBBLE_COMPONENT(LoaderTestNeedsManager) { t.Requires<LoaderTestManager>(); }

namespace {

// The World is a member so that tests can look at it after Load returns. GoogleTest builds a new
// fixture for each test, so both the folder and the World start empty.
class SceneLoaderTest : public ::testing::Test {
protected:
    // Loads from text, so the file name is just a label for errors; nothing has to exist under it.
    // Prefabs are still read from the folder and must be written before this call.
    bool Load(const std::string& text, LoadError& err) {
        SceneLoader loader(dir.path());
        world.BeginBuild();
        bool ok = loader.LoadText("scenes/test.json", text, world, err);
        world.EndBuild();
        return ok;
    }
    testing::TempDir dir;
    World world;
};

// One scene with a value for each kind of field, including different spellings of the same thing:
// the layer is a name on A and a number on B, and the tint is a hex string.
TEST_F(SceneLoaderTest, ReadsEveryKindOfField) {
    LoadError err;
    ASSERT_TRUE(Load(R"({"name": "t", "objects": [
        {"name": "A", "id": "a", "layer": "Tube", "active": true,
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"type": "LoaderTestHolder", "count": -3, "ratio": 2, "flag": true, "label": "x",
                         "offset": [0.5, 0, -1], "turn": [0, 0, 90], "tint": "#ff000080", "mode": "Fast",
                         "record": {"speed": 4}, "list": [1, 2, 3], "target": "@b", "peer": "@a"}],
         "children": [{"name": "B", "id": "b", "layer": 3}]}
    ]})", err)) << err.ToString();
    GameObject* a = world.FindObject("A");
    ASSERT_NE(a, nullptr);
    // The layer named "Tube" resolves to index 17.
    EXPECT_EQ(a->layer, 17);
    EXPECT_EQ(a->transform().localPosition(), Vec3(1, 2, 3));
    auto* h = a->GetComponent<LoaderTestHolder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, -3);
    EXPECT_EQ(h->ratio, 2.0f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "x");
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(h->tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(h->mode, LoaderTestMode::Fast);
    EXPECT_EQ(h->record.speed, 4.0f);
    EXPECT_EQ(h->record.limits, Vec2(0, 1));  // left at its default
    EXPECT_EQ(h->list, (std::vector<int>{1, 2, 3}));
    // B is a child that comes after the component in the text, so references cannot be resolved
    // while fields are read; the objects have to exist first.
    EXPECT_EQ(h->target.get(), world.FindObject("B"));
    // A reference to a component is written with the id of its object. Here that is the holder's
    // own object, so it ends up pointing at itself.
    EXPECT_EQ(h->peer.get(), h);
    // OnCreate has to run once for each component, neither skipped nor repeated when the build
    // ends.
    EXPECT_EQ(h->created, 1);
}

// Places the same prefab twice. The second instance is overridden and the first is not, so a
// change that leaks into the shared prefab data would show in the first.
TEST_F(SceneLoaderTest, PrefabsWithOverridesAndScopedIds) {
    dir.Write("prefabs/thing.json", R"({"name": "Thing", "id": "root",
        "components": [{"type": "LoaderTestHolder", "count": 1, "target": "@part"}],
        "children": [{"name": "Part", "id": "part", "components": [{"type": "LoaderTestHolder", "label": "inner"}]}]})");
    LoadError err;
    ASSERT_TRUE(Load(R"({"objects": [
        {"prefab": "thing", "id": "one", "name": "One", "transform": {"position": [5, 0, 0]}},
        {"prefab": "thing", "id": "two", "overrides": [
            {"components": {"LoaderTestHolder": {"count": 2}}},
            {"path": "Part", "active": false, "components": {"LoaderTestHolder": {"label": "changed"}}}]},
        {"name": "Watcher", "components": [{"type": "LoaderTestHolder", "target": "@two/part"}]}
    ]})", err)) << err.ToString();
    GameObject* one = world.FindObject("One");
    ASSERT_NE(one, nullptr);
    // The transform written on the instance replaces the prefab's position, and the name on the
    // instance replaces "Thing" as well.
    EXPECT_EQ(one->transform().localPosition(), Vec3(5, 0, 0));
    auto* h1 = one->GetComponent<LoaderTestHolder>();
    EXPECT_EQ(h1->count, 1);
    // Each instance's inner reference stays inside that instance.
    EXPECT_EQ(h1->target.get(), &one->transform().Find("Part")->gameObject());
    // Found by position, since this instance gives no name and keeps the prefab's.
    GameObject* two = world.roots()[1];
    EXPECT_EQ(two->name, "Thing");
    EXPECT_EQ(two->GetComponent<LoaderTestHolder>()->count, 2);
    GameObject& part2 = two->transform().Find("Part")->gameObject();
    EXPECT_FALSE(part2.activeSelf());
    // The first override has no path and applies to the instance's root; the one with "Part" goes
    // to that child. Fields it does not mention are left alone.
    EXPECT_EQ(part2.GetComponent<LoaderTestHolder>()->label, "changed");
    // From outside, an inner object is reached by the instance's id, a slash and the id inside the
    // prefab: @two/part. A plain @part would not say which instance is meant.
    EXPECT_EQ(world.FindObject("Watcher")->GetComponent<LoaderTestHolder>()->target.get(), &part2);
}

// Holds the objects array of a scene, the expected error path, and words the message must contain.
// Leaving the path blank skips the path check.
struct BadCase {
    const char* objects;
    const char* path;
    const char* words;
};

// Runs a table of single mistakes in syntactically valid scenes, so each refusal comes from the
// loader's own rules and not from the JSON parser.
TEST_F(SceneLoaderTest, BadDataIsRefusedWholeWithFileAndPath) {
    dir.Write("prefabs/ok.json", R"({"name": "Ok", "children": [{"name": "Kid"}]})");
    // A prefab that contains itself would expand forever; the loader has to stop at a depth limit.
    // Where exactly it stops is not part of the test, so that case gives no path.
    dir.Write("prefabs/loop.json", R"({"name": "Loop", "children": [{"prefab": "loop"}]})");
    // Some cases look alike but need different messages. @nobody is an id that does not exist,
    // while @p exists but has no component of the wanted type. A missing manager is reported at
    // /objects, because it is a fault of the scene as a whole and not of one object.
    const BadCase cases[] = {
        {R"([{"name": "x", "components": [{"type": "NoSuchType"}]}])", "/objects/0/components/0/type", "unknown component type"},
        {R"([{"components": [{"type": "LoaderTestHolder", "bogus": 1}]}])", "/objects/0/components/0/bogus", "unknown field"},
        {R"([{"components": [{"type": "LoaderTestHolder", "count": "three"}]}])", "/objects/0/components/0/count", "whole number"},
        {R"([{"components": [{"type": "LoaderTestHolder", "count": 1.5}]}])", "/objects/0/components/0/count", "whole number"},
        {R"([{"components": [{"type": "LoaderTestHolder", "offset": [1, 2]}]}])", "/objects/0/components/0/offset", "3 numbers"},
        {R"([{"components": [{"type": "LoaderTestHolder", "mode": "Medium"}]}])", "/objects/0/components/0/mode", "Slow, Fast"},
        {R"([{"components": [{"type": "LoaderTestHolder", "record": {"speeed": 1}}]}])", "/objects/0/components/0/record/speeed", "unknown field"},
        {R"([{"components": [{"type": "LoaderTestHolder", "target": "@nobody"}]}])", "/objects/0/components/0/target", "no object has the id"},
        {R"([{"components": [{"type": "LoaderTestHolder", "target": "plain"}]}])", "/objects/0/components/0/target", "reference"},
        {R"([{"id": "p"}, {"components": [{"type": "LoaderTestHolder", "peer": "@p"}]}])", "/objects/1/components/0/peer", "no component"},
        {R"([{"layer": 40}])", "/objects/0/layer", "0 to 31"},
        {R"([{"id": "a"}, {"id": "a"}])", "/objects/1/id", "used twice"},
        {R"([{"prefab": "../settings"}])", "/objects/0/prefab", "inside prefabs/"},
        {R"([{"prefab": "missing"}])", "/objects/0/prefab", "cannot be opened"},
        {R"([{"prefab": "loop"}])", "", "nest too deeply"},
        {R"([{"prefab": "ok", "overrides": [{"path": "Nope", "active": false}]}])", "/objects/0/overrides/0/path", "no child"},
        {R"([{"prefab": "ok", "overrides": [{"components": {"LoaderTestHolder": {"count": 1}}}]}])", "/objects/0/overrides/0/components/LoaderTestHolder", "no component"},
        {R"([{"transform": {"position": [0, 0, 0], "spin": 1}}])", "/objects/0/transform/spin", "unknown field"},
        {R"([{"components": [{"type": "LoaderTestNeedsManager"}]}])", "/objects", "needs a LoaderTestManager"},
        {R"([{"name": "ok"}, 5])", "/objects/1", "expected an object"},
    };
    for (const BadCase& c : cases) {
        // A World for this case alone, not the fixture's, because the object count is compared
        // with zero.
        World fresh;
        SceneLoader loader(dir.path());
        LoadError err;
        fresh.BeginBuild();
        bool ok = loader.LoadText("scenes/test.json", std::string("{\"objects\": ") + c.objects + "}", fresh, err);
        fresh.EndBuild();
        EXPECT_FALSE(ok) << c.objects;
        EXPECT_EQ(fresh.ObjectCount(), 0u) << c.objects;  // nothing of a refused scene stays
        if (std::string(c.path).size() > 0) {
            EXPECT_EQ(err.path, c.path) << c.objects << " -> " << err.ToString();
        }
        EXPECT_NE(err.ToString().find(c.words), std::string::npos) << c.objects << " -> " << err.ToString();
        EXPECT_FALSE(err.file.empty());
    }
}

// The manager comes after the component that needs it, so the requirement has to be checked once
// the whole scene is read; a check made object by object would refuse this level.
TEST_F(SceneLoaderTest, AManagerInTheSceneSatisfiesItsReaders) {
    LoadError err;
    EXPECT_TRUE(Load(R"({"objects": [{"components": [{"type": "LoaderTestNeedsManager"}]},
                                     {"components": [{"type": "LoaderTestManager"}]}]})",
                     err))
        << err.ToString();
}

// A list with a single scene is itself refused, so the cases about a bad entry put a good one
// first; otherwise they could fail for the wrong reason.
TEST(SceneListTest, RejectsUnsafeOrBrokenLists) {
    struct Case {
        const char* text;
        const char* words;
    } cases[] = {
        {R"({"scenes": [{"file": "scenes/a.json"}]})", "at least one level"},
        {R"({"scenes": [{"file": "scenes/a.json"}, {"file": "../../etc/passwd"}]})", "inside the data folder"},
        {R"({"scenes": [{"file": "scenes/a.json"}, {"file": "/abs.json"}]})", "inside the data folder"},
        {R"({"scenes": [{"file": "scenes/a.json"}, {"name": 3, "file": "b.json"}]})", "expected a string"},
        {R"({"levels": []})", "\"scenes\" array"},
        {R"(not json)", "not valid JSON"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        dir.Write("scenes.json", c.text);
        SceneList list;
        LoadError err;
        EXPECT_FALSE(LoadSceneList(dir.path(), list, err)) << c.text;
        EXPECT_NE(err.ToString().find(c.words), std::string::npos) << err.ToString();
        EXPECT_NE(err.file.find("scenes.json"), std::string::npos);
    }
    // Besides paths that climb out, the check refuses an empty part between slashes, a "." part
    // and a space. The first two still point inside the folder, so the rule is about a strict
    // spelling, not just about location.
    EXPECT_TRUE(IsSafeDataPath("scenes/level_1.json"));
    EXPECT_FALSE(IsSafeDataPath("scenes//x.json"));
    EXPECT_FALSE(IsSafeDataPath("scenes/./x.json"));
    EXPECT_FALSE(IsSafeDataPath("scenes/x y.json"));
}

}  // namespace
}  // namespace wobble
