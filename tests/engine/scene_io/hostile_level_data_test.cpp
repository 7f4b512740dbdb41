// Level files as an attacker or a careless level designer writes them: the
// loader's own bookkeeping keys, deep nesting, huge files, broken and
// duplicated JSON, numbers out of range, errors deep inside prefabs. Each is
// refused whole with a message naming the file and the place; nothing crashes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/core/asset_paths.h"
#include "engine/render/image_io.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene_io/scene_list.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/ui/sprite.h"
#include "tests/support/test_support.h"

namespace wobble {

// Feeds bad level files, prefabs, materials, scene lists and pictures to the scene loader and
// checks that each is refused with the right file, place and message. A test writes its text into
// a temporary data folder, then either calls LoadScene, which loads it into a fresh World and
// returns an Outcome, or calls the loader or LoadSceneList itself. HostileTestHolder is the
// component the bad values are aimed at, through the JSON names it registers. Several tests also
// load a good neighbour of the bad input, so that a loader refusing everything would not pass.
enum class HostileTestMode { Off = 0, On = 1 };
// These names are the text a level writes for mode, and the range message lists them in this
// order: "expected one of Off, On, got 4294967296".
WOBBLE_ENUM(HostileTestMode, {"Off", 0}, {"On", 1});

// One component with a field of many kinds: whole number, float, enum, list, text, picture and
// object reference. A case picks the kind it wants to break by the field's name.
struct HostileTestHolder : Component {
    int count = 0;
    float ratio = 0;
    HostileTestMode mode = HostileTestMode::Off;
    std::vector<int> list;
    std::string label;
    SpriteHandle sprite;
    Ref<GameObject> target;
};
// The strings given here are the keys in the JSON and the last step of the expected error paths,
// as in /objects/0/components/0/sprite. Renaming one means changing the cases that use it.
WOBBLE_COMPONENT(HostileTestHolder) {
    t.Field("count", &HostileTestHolder::count);
    t.Field("ratio", &HostileTestHolder::ratio);
    t.Field("mode", &HostileTestHolder::mode);
    t.Field("list", &HostileTestHolder::list);
    t.Field("label", &HostileTestHolder::label);
    t.Field("sprite", &HostileTestHolder::sprite);
    t.Field("target", &HostileTestHolder::target);
}

namespace {

// What is left of a load once its World is gone. On a refusal, objects should be 0, which shows
// that no half-built level stayed behind.
struct Outcome {
    bool ok = false;
    LoadError err;
    std::size_t objects = 0;
};

// Writes the scene into the data folder and loads it as the game does, from the file.
Outcome LoadScene(const testing::TempDir& dir, const std::string& text) {
    // The name is the same for all calls, so a later call replaces the level of an earlier one,
    // while prefabs and materials in dir stay. Some tests go on to read this file again after the
    // call.
    dir.Write("scenes/test.json", text);
    World world;
    // World and loader are both new for each call, so neither carries anything over from an
    // earlier case.
    SceneLoader loader(dir.path());
    Outcome o;
    // The build is closed after a refused load as well, and objects are counted only after that.
    world.BeginBuild();
    o.ok = loader.LoadFile("scenes/test.json", world, o.err);
    world.EndBuild();
    o.objects = world.ObjectCount();
    return o;
}

// Pastes the array text as it stands, without checking it, so a case can pass broken JSON through:
// "[]" becomes {"objects": []}.
std::string Objects(const std::string& objects) { return "{\"objects\": " + objects + "}"; }

// Nested(3) gives [[[]]]. The brackets are balanced, so depth is the one thing wrong with the
// text.
std::string Nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// The keys are tried on a plain object, a nested child, a prefab instance, an override entry and a
// child inside a prefab file. Their values vary in type too, because the refusal must rest on the
// key and not on what it holds.
TEST(HostileLevelDataTest, TheLoadersBookkeepingKeysAreUnknownFieldsInAFile) {
    testing::TempDir dir;
    dir.Write("prefabs/box.json", R"({"name": "Box", "children": [{"name": "Lid"}]})");
    // The key sits inside the prefab, so the expected path starts at the prefab's own root,
    // /children/0/$scope, and the file is the prefab and not the level.
    dir.Write("prefabs/tagged.json", R"({"name": "Tagged", "children": [{"name": "Kid", "$scope": 4}]})");
    struct Case {
        const char* objects;
        const char* file;
        // Where a case writes both $file and $scope on one object, $file is the one expected in
        // the path.
        const char* path;
    } cases[] = {
        {R"([{"name": "a", "$file": 3}])", "scenes/test.json", "/objects/0/$file"},
        {R"([{"name": "a", "$file": "prefabs/box.json"}])", "scenes/test.json", "/objects/0/$file"},
        {R"([{"name": "a", "$scope": 5}])", "scenes/test.json", "/objects/0/$scope"},
        {R"([{"name": "a", "$outerScope": 1}])", "scenes/test.json", "/objects/0/$outerScope"},
        {R"([{"name": "a", "$innerId": "x"}])", "scenes/test.json", "/objects/0/$innerId"},
        {R"([{"prefab": "box", "$scope": 7}])", "scenes/test.json", "/objects/0/$scope"},
        {R"([{"prefab": "box", "$file": "x", "$scope": "y"}])", "scenes/test.json", "/objects/0/$file"},
        {R"([{"name": "p", "children": [{"name": "c", "$file": 1, "$scope": []}]}])", "scenes/test.json",
         "/objects/0/children/0/$file"},
        {R"([{"prefab": "tagged"}])", "prefabs/tagged.json", "/children/0/$scope"},
        {R"([{"prefab": "box", "overrides": [{"path": "Lid", "$file": 2}]}])", "scenes/test.json",
         "/objects/0/overrides/0/$file"},
    };
    for (const Case& c : cases) {
        Outcome o = LoadScene(dir, Objects(c.objects));
        EXPECT_FALSE(o.ok) << c.objects;
        // Holds for the cases with a good prefab too: the box must not stay in the world when its
        // instance is refused.
        EXPECT_EQ(o.objects, 0u) << c.objects;
        EXPECT_EQ(o.err.file, c.file) << c.objects << " -> " << o.err.ToString();
        EXPECT_EQ(o.err.path, c.path) << c.objects << " -> " << o.err.ToString();
        EXPECT_NE(o.err.message.find("unknown field"), std::string::npos) << o.err.ToString();
    }
}

TEST(HostileLevelDataTest, DeepNestingIsRefusedWhileParsingWithTheLine) {
    testing::TempDir dir;
    // As deep as a stack overflow needs, in a field and as the whole file.
    for (const std::string& text : {Objects("[{\"components\": [{\"type\": \"HostileTestHolder\", \"list\": " +
                                            Nested(100000) + "}]}]"),
                                    "\n\n" + Nested(100000)}) {
        // The first text buries the brackets in a component field; the second is two line breaks
        // and then nothing but brackets.
        Outcome o = LoadScene(dir, text);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.err.file, "scenes/test.json");
        EXPECT_NE(o.err.message.find("nests deeper than 256"), std::string::npos) << o.err.ToString();
        EXPECT_GT(o.err.line, 0);
        EXPECT_GT(o.err.column, 0);
    }
    // The launch check (Validate) reads the same way.
    SceneLoader loader(dir.path());
    LoadError err;
    EXPECT_FALSE(loader.Validate("scenes/test.json", err));
    EXPECT_NE(err.ToString().find("line 3"), std::string::npos) << err.ToString();
    // Within the limit, depth is the field's business: a list of ints holds no arrays.
    Outcome within = LoadScene(dir, Objects("[{\"components\": [{\"type\": \"HostileTestHolder\", \"list\": " +
                                            Nested(250) + "}]}]"));
    // Five levels surround the list: the root object, the objects array, the object, the
    // components array and the component. With 250 more the depth is 255, just inside 256, so the
    // text parses and the field itself has to object.
    EXPECT_FALSE(within.ok);
    EXPECT_NE(within.err.message.find("whole number"), std::string::npos) << within.err.ToString();
    // A prefab or material that does not parse is named where the level uses
    // it, with its own line and column.
    dir.Write("prefabs/deep.json", "{\"name\": \"d\", \"x\": " + Nested(300) + "}");
    dir.Write("materials/deep.json", "{\"shader\": \"x\",\n \"properties\": " + Nested(300) + "}");
    Outcome prefab = LoadScene(dir, Objects(R"([{"prefab": "deep"}])"));
    EXPECT_FALSE(prefab.ok);
    // A prefab that does not parse has no inner path to give, so the path is that of the reference
    // in the level and the prefab's line and column go into the message.
    EXPECT_EQ(prefab.err.path, "/objects/0/prefab");
    // The root object is level 1 and the first bracket, at column 20, is level 2. Level 257, the
    // first one too many, is therefore at column 275.
    EXPECT_NE(prefab.err.message.find("prefabs/deep.json is not valid JSON: line 1, column 275: nests deeper than 256"), std::string::npos)
        << prefab.err.ToString();
    Outcome material = LoadScene(dir, Objects(R"([{"components": [{"type": "MeshRenderer", "material": "deep"}]}])"));
    EXPECT_FALSE(material.ok);
    EXPECT_EQ(material.err.path, "/objects/0/components/0/material");
    EXPECT_NE(material.err.message.find("materials/deep.json is not valid JSON: line 2, column 271: nests deeper"), std::string::npos)
        << material.err.ToString();
}

TEST(HostileLevelDataTest, HugeFilesAreRefusedBeforeTheyAreRead) {
    testing::TempDir dir;
    // 5 MiB of plain letters. The JSON around it is well formed, so size is the only ground for
    // refusal.
    const std::string huge(5 << 20, 'x');
    Outcome level = LoadScene(dir, Objects(R"([{"name": ")" + huge + R"("}])"));
    EXPECT_FALSE(level.ok);
    EXPECT_EQ(level.err.file, "scenes/test.json");
    // Failure output is cut to 200 characters here, since a message that did quote the file would
    // flood the log.
    EXPECT_NE(level.err.message.find("larger than"), std::string::npos) << level.err.message.substr(0, 200);
    EXPECT_LT(level.err.ToString().size(), 300u);  // the message does not quote the file

    dir.Write("prefabs/big.json", R"({"name": ")" + huge + R"("})");
    Outcome prefab = LoadScene(dir, Objects(R"([{"prefab": "big"}])"));
    EXPECT_FALSE(prefab.ok);
    // As with a prefab that does not parse, the place is the reference in the level.
    EXPECT_EQ(prefab.err.path, "/objects/0/prefab");
    EXPECT_NE(prefab.err.message.find("larger than"), std::string::npos);

    dir.Write("materials/big.json", R"({"shader": ")" + huge + R"("})");
    Outcome material = LoadScene(dir, Objects(R"([{"components": [{"type": "MeshRenderer", "material": "big"}]}])"));
    EXPECT_FALSE(material.ok);
    EXPECT_NE(material.err.message.find("larger than"), std::string::npos);

    // Text handed to the loader directly is held to the same limit.
    World world;
    SceneLoader loader(dir.path());
    LoadError err;
    world.BeginBuild();
    // No file named scenes/inline.json is written, so a size check made only on files on disk
    // would not catch this text.
    EXPECT_FALSE(loader.LoadText("scenes/inline.json", Objects(R"([{"name": ")" + huge + R"("}])"), world, err));
    world.EndBuild();
    EXPECT_NE(err.message.find("larger than"), std::string::npos);
}

// Lines and columns count from 1 and point at the character where parsing could not go on.
TEST(HostileLevelDataTest, BrokenJsonSaysLineAndColumnAndDuplicatedKeysNameBothPlaces) {
    testing::TempDir dir;
    struct Case {
        std::string text;
        int line;
        int column;
        // A part of the message is enough, so the rest of the wording may change without breaking
        // the case.
        const char* words;
    } cases[] = {
        {"{\n  \"objects\": [\n    {\"name\": }\n  ]\n}", 3, 14, "expected a value"},
        {"{\"objects\": [{\"name\": \"a\"} {\"name\": \"b\"}]}", 1, 28, "expected ',' or ']'"},
        {"{\"objects\": []", 1, 15, "end of the file"},
        {"{\"objects\": []} x", 1, 17, "after the value"},
        {"{\"objects\": [], }", 1, 17, "expected a key"},
        {"{\"objects\": [{\"name\": \"\xff\"}]}", 1, 24, "UTF-8"},
        {"{\"objects\": [{\"name\": \"a\tb\"}]}", 1, 25, "control character"},
        {"{\"objects\": [{\"name\": \"\\ud800\"}]}", 1, 24, "surrogate"},
        {"{\"objects\": [{\"layer\": 01}]}", 1, 25, "number"},
        {"{\"objects\": [{\"layer\": NaN}]}", 1, 24, "expected a value"},
        {"", 1, 1, "empty"},
        {"{\"objects\": [\n  {\"name\": \"a\",\n   \"name\": \"b\"}]}", 3, 4, "duplicated key \"name\" (first at line 2, column 4)"},
    };
    for (const Case& c : cases) {
        Outcome o = LoadScene(dir, c.text);
        EXPECT_FALSE(o.ok) << c.text;
        EXPECT_EQ(o.err.file, "scenes/test.json");
        EXPECT_EQ(o.err.line, c.line) << c.text << " -> " << o.err.ToString();
        EXPECT_EQ(o.err.column, c.column) << c.text << " -> " << o.err.ToString();
        EXPECT_NE(o.err.message.find(c.words), std::string::npos) << c.text << " -> " << o.err.ToString();
        // The place is checked twice, in the fields above and in the printed text, since a right
        // number could still be left out of what the user reads.
        EXPECT_NE(o.err.ToString().find("line " + std::to_string(c.line) + ", column " + std::to_string(c.column)),
                  std::string::npos)
            << o.err.ToString();
    }
    // A component written with the same field twice is just as wrong.
    Outcome twice = LoadScene(dir, Objects(R"([{"components": [{"type": "HostileTestHolder", "count": 1, "count": 2}]}])"));
    EXPECT_FALSE(twice.ok);
    EXPECT_NE(twice.err.message.find("duplicated key \"count\""), std::string::npos) << twice.err.ToString();
}

TEST(HostileLevelDataTest, ErrorsInsidePrefabsNameTheFileAndTheFullPathThere) {
    testing::TempDir dir;
    // The bad sprite is in the second component of C, the first child of B, the second child of
    // Deco: /children/1/children/0/components/1/sprite. Good siblings come first so that the
    // indexes are not all 0.
    dir.Write("prefabs/deco.json", R"({"name": "Deco", "children": [
        {"name": "A"},
        {"name": "B", "children": [
            {"name": "C", "components": [{"type": "HostileTestHolder"}, {"type": "HostileTestHolder", "sprite": 5}]}]}]})");
    // Puts the bad prefab one level further down. The expected file and path stay those of
    // deco.json, however many prefabs lead to it.
    dir.Write("prefabs/shelf.json", R"({"name": "Shelf", "children": [{"name": "Slot"}, {"prefab": "deco"}]})");
    // Nothing is wrong in this prefab, so an error in a level that uses it must come from what the
    // instance adds or overrides.
    dir.Write("prefabs/fine.json", R"({"name": "Fine", "children": [{"name": "Kid", "components": [{"type": "HostileTestHolder"}]}]})");
    struct Case {
        const char* objects;
        const char* file;
        // An index stands for a place in an array, a name for a key. An override holds its
        // components as an object keyed by type, so its path reads
        // components/HostileTestHolder/count, where a component list would give
        // components/0/count.
        const char* path;
    } cases[] = {
        {R"([{"prefab": "deco"}])", "prefabs/deco.json", "/children/1/children/0/components/1/sprite"},
        {R"([{"name": "x"}, {"prefab": "shelf"}])", "prefabs/deco.json", "/children/1/children/0/components/1/sprite"},
        // What the instance adds or changes is named where the instance writes it.
        {R"([{"prefab": "fine", "children": [{"name": "Extra", "components": [{"type": "HostileTestHolder", "count": "x"}]}]}])",
         "scenes/test.json", "/objects/0/children/0/components/0/count"},
        {R"([{"prefab": "fine", "overrides": [{"path": "Kid", "components": {"HostileTestHolder": {"count": 1.5}}}]}])",
         "scenes/test.json", "/objects/0/overrides/0/components/HostileTestHolder/count"},
        {R"([{"prefab": "fine", "overrides": [{"path": "Kid", "transform": {"position": [1]}}]}])", "scenes/test.json",
         "/objects/0/overrides/0/transform/position"},
        {R"([{"prefab": "fine", "layer": 99}])", "scenes/test.json", "/objects/0/layer"},
        {R"([{"prefab": "fine", "components": [{"type": "HostileTestHolder", "mode": "Sideways"}]}])", "scenes/test.json",
         "/objects/0/components/0/mode"},
    };
    for (const Case& c : cases) {
        Outcome o = LoadScene(dir, Objects(c.objects));
        EXPECT_FALSE(o.ok) << c.objects;
        EXPECT_EQ(o.err.file, c.file) << c.objects << " -> " << o.err.ToString();
        EXPECT_EQ(o.err.path, c.path) << c.objects << " -> " << o.err.ToString();
        EXPECT_GT(o.err.line, 0) << o.err.ToString();  // the place is found in its file
    }
}

// The values sit at or just past the limits of the number types, where a careless conversion would
// quietly yield another number. 4294967296 is 2^32: cut to 32 bits it becomes 0, and mode would
// load as Off.
TEST(HostileLevelDataTest, NumbersOutOfRangeAreRefusedAndReportedAsWritten) {
    testing::TempDir dir;
    struct Case {
        const char* component;
        // Usually the number as the level wrote it, which shows that it was not rounded or wrapped
        // on the way to the message. 1e39 fits a double but not a float, so ratio has to be
        // checked after narrowing, hence "finite".
        const char* words;
    } cases[] = {
        {R"("count": 18446744073709551615)", "18446744073709551615"},
        {R"("count": 9223372036854775808)", "got the number 9223372036854775808"},
        {R"("count": 2147483648)", "2147483648"},
        {R"("count": -2147483649)", "-2147483649"},
        {R"("count": -9223372036854775809)", "whole number"},
        {R"("count": 1e400)", "the number 1e400 is too large"},
        {R"("ratio": 1e39)", "finite"},
        {R"("ratio": -1e39)", "finite"},
        {R"("mode": 4294967296)", "expected one of Off, On, got 4294967296"},
        {R"("mode": 18446744073709551615)", "got 18446744073709551615"},
        {R"("list": [1, 18446744073709551615])", "18446744073709551615"},
    };
    for (const Case& c : cases) {
        Outcome o = LoadScene(dir, Objects(std::string(R"([{"components": [{"type": "HostileTestHolder", )") + c.component + "}]}]"));
        EXPECT_FALSE(o.ok) << c.component;
        EXPECT_NE(o.err.message.find(c.words), std::string::npos) << c.component << " -> " << o.err.ToString();
    }
    // layer belongs to the object itself and not to a component, so it takes a separate case with
    // its own path.
    Outcome layer = LoadScene(dir, Objects(R"([{"layer": 18446744073709551615}])"));
    EXPECT_FALSE(layer.ok);
    EXPECT_EQ(layer.err.path, "/objects/0/layer");
    // The edges of the range still load.
    Outcome edges = LoadScene(dir, Objects(R"([{"components": [{"type": "HostileTestHolder", "count": -2147483648,
        "ratio": 3.4e38, "list": [2147483647]}]}])"));
    // -2147483648 and 2147483647 are the ends of a 32-bit int, and 3.4e38 is just under the
    // largest float. A check that is off by one at either end of the int range would fail here.
    EXPECT_TRUE(edges.ok) << edges.err.ToString();
}

TEST(HostileLevelDataTest, MessagesQuoteLongValuesAndKeysShort) {
    testing::TempDir dir;
    // 1 MiB, well under the 5 MiB refused above. The load has to get past the size check so that
    // the complaint comes from the field.
    const std::string longText(1 << 20, 'y');
    const std::string q = "\"";
    // In turn: a long text for a number, a long unknown key, a long enum name and a long picture
    // name. The key matters because it can reach both the message and the path.
    for (const std::string& component : {R"("count": ")" + longText + q, q + longText + R"(": 1)",
                                         R"("mode": ")" + longText + q, R"("sprite": ")" + longText + q}) {
        Outcome o = LoadScene(dir, Objects(R"([{"components": [{"type": "HostileTestHolder", )" + component + "}]}]"));
        EXPECT_FALSE(o.ok);
        // Measures the whole printed error, with file, place and message together.
        EXPECT_LT(o.err.ToString().size(), 600u) << o.err.ToString().substr(0, 600);
        // The start of the value must still show, so leaving it out altogether does not count as
        // quoting it short.
        EXPECT_NE(o.err.ToString().find("yyy"), std::string::npos) << o.err.ToString().substr(0, 600);
    }
}

TEST(HostileLevelDataTest, ABombOfPrefabsIsRefusedBeforeItFillsTheMemory) {
    testing::TempDir dir;
    // Each level holds ten of the one below: 10^9 objects if nothing stops it.
    dir.Write("prefabs/b0.json", R"({"name": "leaf"})");
    // b1 holds ten of b0, b2 ten of b1, and so on. Fully expanded, b9 is 1 + 10 + ... + 10^9 =
    // 1,111,111,111 objects, yet the files are tiny and the nesting shallow, so neither the size
    // limit nor the depth limit would stop it.
    for (int i = 1; i <= 9; ++i) {
        std::string kids;
        for (int k = 0; k < 10; ++k) kids += std::string(k ? ", " : "") + "{\"prefab\": \"b" + std::to_string(i - 1) + "\"}";
        dir.Write("prefabs/b" + std::to_string(i) + ".json", "{\"name\": \"n\", \"children\": [" + kids + "]}");
    }
    Outcome o = LoadScene(dir, Objects(R"([{"prefab": "b9"}])"));
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.err.message.find("more than"), std::string::npos) << o.err.ToString();
    // Objects made before the limit was reached must be gone as well.
    EXPECT_EQ(o.objects, 0u);
}

TEST(HostileLevelDataTest, MeshShapesThatWouldFillTheMemoryAreRefused) {
    testing::TempDir dir;
    // mesh is pasted without quotes because it is a JSON object, not a text.
    auto filter = [](const std::string& mesh) {
        return Objects(R"([{"components": [{"type": "MeshFilter", "mesh": )" + mesh + "}]}]");
    };
    // One field asking for a rounded box of a million and a half vertices.
    Outcome one = LoadScene(dir, filter(R"({"shape": "RoundedBox", "segments": 256})"));
    EXPECT_FALSE(one.ok);
    // The path goes down to segments, the number that makes the shape too large, and not just to
    // the mesh.
    EXPECT_EQ(one.err.path, "/objects/0/components/0/mesh/segments");
    EXPECT_NE(one.err.message.find("vertices"), std::string::npos) << one.err.ToString();
    // Many large shapes, each different, each allowed alone.
    std::string many = "[";
    for (int i = 0; i < 12; ++i) {
        many += std::string(i ? ", " : "") + R"({"components": [{"type": "MeshFilter", "mesh": {"shape": "Sphere", "segments": 256, "stacks": 250, "radius": 0.)" +
                std::to_string(i + 1) + "}}]}";
    }
    // The array is opened before the loop and closed here, so one level holds all twelve spheres.
    Outcome lots = LoadScene(dir, Objects(many + "]"));
    EXPECT_FALSE(lots.ok);
    EXPECT_NE(lots.err.message.find("vertices"), std::string::npos) << lots.err.ToString();
    std::string quads = "[";
    // The width runs from 1 to 6, so no two quads describe the same shape.
    for (int i = 0; i < 6; ++i) {
        quads += std::string(i ? ", " : "") + R"({"components": [{"type": "MeshFilter", "mesh": {"shape": "Quad", "segments": 256, "size": [)" +
                 std::to_string(i + 1) + ", 1, 1]}}]}";
    }
    Outcome grids = LoadScene(dir, Objects(quads + "]"));
    EXPECT_FALSE(grids.ok);
    // "in all" marks the limit on the whole level, as opposed to the limit on a single shape.
    EXPECT_NE(grids.err.message.find("vertices in all"), std::string::npos) << grids.err.ToString();
    // The shapes the levels use are far inside the limits.
    Outcome fine = LoadScene(dir, filter(R"({"shape": "RoundedBox", "size": [1, 1, 1], "radius": 0.4, "segments": 5})"));
    EXPECT_TRUE(fine.ok) << fine.err.ToString();
}

// The launch check holds shapes to the same limits and names the same place,
// without building them; a load to play then builds the real mesh.
TEST(HostileLevelDataTest, ACheckedFileRefusesTheSameShapesWithoutBuildingAny) {
    testing::TempDir dir;
    // One loader meets the same file name with three different texts, so it has to read the file
    // again on each call and not answer from an earlier one.
    SceneLoader loader(dir.path());
    LoadError err;
    dir.Write("scenes/test.json", Objects(R"([{"components": [{"type": "MeshFilter", "mesh": {"shape": "RoundedBox", "segments": 256}}]}])"));
    EXPECT_FALSE(loader.Validate("scenes/test.json", err));
    EXPECT_EQ(err.path, "/objects/0/components/0/mesh/segments");
    dir.Write("scenes/test.json", Objects(R"([{"components": [{"type": "MeshFilter", "mesh": {"shape": "Blob"}}]}])"));
    EXPECT_FALSE(loader.Validate("scenes/test.json", err));
    EXPECT_EQ(err.path, "/objects/0/components/0/mesh/shape");
    const std::string fine = Objects(R"([{"components": [{"type": "MeshFilter", "mesh": {"shape": "Torus", "radius": 0.37, "segments": 9}}]}])");
    dir.Write("scenes/test.json", fine);
    // Checked first and loaded next with the same loader: the check must not leave behind an
    // unbuilt mesh that the load then picks up.
    ASSERT_TRUE(loader.Validate("scenes/test.json", err)) << err.ToString();
    World world;
    world.BeginBuild();
    ASSERT_TRUE(loader.LoadFile("scenes/test.json", world, err)) << err.ToString();
    world.EndBuild();
    const std::vector<MeshFilter*> filters = world.FindComponents<MeshFilter>();
    // ASSERT stops the test here, since the lines below index filters[0] and then read through its
    // mesh pointer.
    ASSERT_EQ(filters.size(), 1u);
    ASSERT_NE(filters[0]->mesh, nullptr);
    // More than 100 positions shows that real geometry was made, which a named but empty mesh
    // would not.
    EXPECT_GT(filters[0]->mesh->positions.size(), 100u);
    EXPECT_EQ(filters[0]->mesh->name, "Torus");
}

TEST(HostileLevelDataTest, TheSceneListIsHeldToTheSameRules) {
    struct Case {
        std::string text;
        const char* words;
    } cases[] = {
        {R"({"scenes": [{"file": "a.json"}, {"file": "b.json"}], "scenes": []})", "duplicated key"},
        {R"({"scenes": [{"file": "a.json"}, {"file": "b.json", "file": "c.json"}]})", "duplicated key"},
        {"{\"scenes\": " + Nested(1000) + "}", "nests deeper"},
        {"{\"scenes\": [\"" + std::string(5 << 20, 'x') + "\"]}", "larger than"},
        {"{\"scenes\": [1,]}", "line 1, column 15"},
        {[] {
             std::string list = "{\"scenes\": [";
             // 1001 entries, one over the limit. The file they all name is not on disk, so the
             // count has to be reported ahead of any complaint about that file.
             for (int i = 0; i < 1001; ++i) list += std::string(i ? ", " : "") + "{\"file\": \"scenes/a.json\"}";
             return list + "]}";
         }(),
         "at most 1000 scenes"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        dir.Write("scenes.json", c.text);
        SceneList list;
        LoadError err;
        EXPECT_FALSE(LoadSceneList(dir.path(), list, err));
        EXPECT_NE(err.ToString().find(c.words), std::string::npos) << err.ToString().substr(0, 300);
        // Searches for the name rather than comparing it, so a folder in front of it is accepted.
        EXPECT_NE(err.file.find("scenes.json"), std::string::npos);
    }
}

// A symbolic link in the data folder may point anywhere; a level, a prefab
// or a material reached through one that leads out of the folder is refused
// (as --scene refuses it), naming where the level data names it. Links that
// stay inside the folder are fine.
TEST(HostileLevelDataTest, LinksOutOfTheDataFolderAreRefusedWhereTheDataNamesThem) {
    // A folder beside the data folder, holding good files. Nothing is wrong with their contents,
    // so a refusal can only be about where they are.
    testing::TempDir outside;
    outside.Write("level.json", R"({"name": "Elsewhere", "objects": []})");
    outside.Write("thing.json", R"({"name": "Thing"})");
    outside.Write("paint.json", R"({"shader": "Shader Graphs/Toon-v5"})");  // a material that loads where it is
    testing::TempDir dir;
    dir.Write("scenes/s0.json", R"({"name": "S0", "objects": []})");
    dir.Write("prefabs/inside.json", R"({"name": "Inside"})");
    // Makes a link at the path at, inside dir, that leads to the target to. symlink stores the
    // target as given and does not create folders, so the parent folder is made first. A relative
    // target is followed from the folder the link is in.
    auto link = [&](const std::string& to, const std::string& at) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(at)).parent_path());
        ASSERT_EQ(::symlink(to.c_str(), dir.File(at).c_str()), 0) << at;
    };
    link(outside.File("level.json"), "scenes/s1.json");
    link(outside.File("thing.json"), "prefabs/thing.json");
    link(outside.File("paint.json"), "materials/paint.json");
    // From scenes, the first .. is the data folder and the second is its parent, where the other
    // temporary folder must lie too. This covers a link that climbs out without an absolute path.
    link("../../" + std::filesystem::path(outside.path()).filename().string() + "/level.json", "scenes/relative.json");
    // Leads to a neighbour in the same folder. It must be accepted, so refusing links as such
    // would be wrong.
    link("s0.json", "scenes/alias.json");
    link("inside.json", "prefabs/alias.json");

    // In the scene list: refused at the list's own entry.
    dir.Write("scenes.json", R"({"scenes": [{"file": "scenes/s0.json"}, {"file": "scenes/alias.json"},
        {"file": "scenes/s1.json"}]})");
    SceneList list;
    LoadError err;
    EXPECT_FALSE(LoadSceneList(dir.path(), list, err));
    EXPECT_NE(err.file.find("scenes.json"), std::string::npos) << err.ToString();
    // Index 2 is the third entry: the plain file and the link that stays inside have already been
    // accepted.
    EXPECT_EQ(err.path, "/scenes/2/file") << err.ToString();
    EXPECT_NE(err.message.find("leads out of the data folder"), std::string::npos) << err.ToString();
    // The list breaks its line before the third entry, so the place has to be that of the entry
    // and not the start of the list.
    EXPECT_EQ(err.line, 2) << err.ToString();

    // Asked for by file (a list of old, or the editor): refused as well.
    for (const char* file : {"scenes/s1.json", "scenes/relative.json"}) {
        World world;
        SceneLoader loader(dir.path());
        world.BeginBuild();
        // Goes past the scene list, so the loader has to check the link itself. The name expected
        // in err.file is the one asked for, not the one the link leads to.
        EXPECT_FALSE(loader.LoadFile(file, world, err)) << file;
        world.EndBuild();
        EXPECT_EQ(err.file, file);
        EXPECT_NE(err.message.find("leads out of the data folder"), std::string::npos) << err.ToString();
        EXPECT_EQ(world.ObjectCount(), 0u);
    }

    Outcome prefab = LoadScene(dir, Objects(R"([{"prefab": "alias"}, {"prefab": "thing"}])"));
    EXPECT_FALSE(prefab.ok);
    EXPECT_EQ(prefab.err.file, "scenes/test.json");
    // Index 1, because the prefab at index 0 is reached through a link that stays inside and is
    // accepted.
    EXPECT_EQ(prefab.err.path, "/objects/1/prefab");
    EXPECT_NE(prefab.err.message.find("prefabs/thing.json leads out of the data folder"), std::string::npos) << prefab.err.ToString();
    EXPECT_EQ(prefab.objects, 0u);

    Outcome material = LoadScene(dir, Objects(R"([{"components": [{"type": "MeshRenderer", "material": "paint"}]}])"));
    EXPECT_FALSE(material.ok);
    EXPECT_EQ(material.err.path, "/objects/0/components/0/material");
    EXPECT_NE(material.err.message.find("materials/paint.json leads out of the data folder"), std::string::npos)
        << material.err.ToString();

    // Links that stay inside the folder load, and so does the material copied in.
    dir.Write("materials/copied.json", outside.Read("paint.json"));
    Outcome copied = LoadScene(dir, Objects(R"([{"components": [{"type": "MeshRenderer", "material": "copied"}]}])"));
    EXPECT_TRUE(copied.ok) << copied.err.ToString();
    dir.Write("scenes.json", R"({"scenes": [{"file": "scenes/s0.json"}, {"file": "scenes/alias.json"}]})");
    EXPECT_TRUE(LoadSceneList(dir.path(), list, err)) << err.ToString();
    Outcome inside = LoadScene(dir, Objects(R"([{"prefab": "alias"}])"));
    EXPECT_TRUE(inside.ok) << inside.err.ToString();
}

// A picture that a level names must be there and must decode: refused with
// the level's file and place otherwise, for the overlay's sprites as for the
// textures of materials, never drawn as nothing.
TEST(HostileLevelDataTest, APictureThatIsMissingOrCorruptIsRefusedWithTheFileAndThePlace) {
    testing::TempDir assets;
    ImageRgba8 image;
    image.width = 4;
    image.height = 4;
    // Four by four pixels of four bytes each make 64 bytes, all 200.
    image.pixels.assign(4 * 4 * 4, 200);
    std::filesystem::create_directories(assets.File("images/probe"));
    // The cut picture below is made from this file's bytes, so there is no point in going on if it
    // was not written.
    ASSERT_TRUE(WritePngFile(assets.File("images/probe/fine.png"), image));
    const std::string png = assets.Read("images/probe/fine.png");
    // Starts as a real PNG and stops halfway, so looking at the first bytes alone would take it
    // for a good picture.
    assets.Write("images/probe/cut.png", png.substr(0, png.size() / 2));
    assets.Write("images/probe/text.png", "not a picture at all");
    // A folder with a picture's name: something exists at the path, but it is no file and has to
    // be reported as missing.
    std::filesystem::create_directories(assets.File("images/probe/folder.png"));
    // The asset root is shared by the whole program and is put back at the end of the test. Use
    // EXPECT and not ASSERT in between, because an early return would leave later tests with a
    // root in a temporary folder.
    const std::string savedRoot = AssetRoot();
    SetAssetRoot(assets.path());

    testing::TempDir dir;
    struct Case {
        // Written as a level writes it, without images/ in front or .png at the end; the messages
        // show the full path with both.
        const char* name;
        const char* words;  // empty: it loads
    } cases[] = {
        {"probe/fine", ""},
        {"probe/missing", "picture \"probe/missing\": assets/images/probe/missing.png is missing"},
        {"probe/text", "picture \"probe/text\": assets/images/probe/text.png is not a PNG picture that can be read"},
        {"probe/cut", "assets/images/probe/cut.png is not a PNG picture that can be read"},
        {"probe/folder", "assets/images/probe/folder.png is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = LoadScene(dir, Objects(std::string(R"([{"name": "a"}, {"components": [{"type": "HostileTestHolder", "sprite": ")") +
                                           c.name + "\"}]}]"));
        if (c.words[0] == '\0') {
            EXPECT_TRUE(o.ok) << o.err.ToString();
            continue;
        }
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.objects, 0u);
        EXPECT_EQ(o.err.file, "scenes/test.json");
        // The good object at index 0 makes the expected index 1, and it must not be left in the
        // world either.
        EXPECT_EQ(o.err.path, "/objects/1/components/0/sprite");
        EXPECT_NE(o.err.message.find(c.words), std::string::npos) << o.err.ToString();
        EXPECT_GT(o.err.line, 0) << o.err.ToString();
    }
    // A material's texture is held to the same: it is there, and it decodes.
    dir.Write("materials/probed.json", R"({"shader": "Shader Graphs/Toon-v5", "properties": {"_tex": "probe/text"}})");
    Outcome material = LoadScene(dir, Objects(R"([{"components": [{"type": "MeshRenderer", "material": "probed"}]}])"));
    EXPECT_FALSE(material.ok);
    // This material parses, so the error can point inside it, at /properties/_tex. A material that
    // does not parse is named at the level's reference instead.
    EXPECT_EQ(material.err.file, "materials/probed.json");
    EXPECT_EQ(material.err.path, "/properties/_tex");
    EXPECT_NE(material.err.message.find("assets/images/probe/text.png is not a PNG picture that can be read"), std::string::npos)
        << material.err.ToString();
    SetAssetRoot(savedRoot);
}

}  // namespace
}  // namespace wobble
