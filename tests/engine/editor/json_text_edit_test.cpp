// Editing JSON text as a person would: a changed value changes only its own
// characters, numbers keep their spelling and look, keys keep their order, a
// new element of a one-a-line list gets its own line at its siblings'
// indentation, and every change undoes to the byte.
#include <gtest/gtest.h>

#include "engine/editor/json_text_edit.h"

namespace wobble {
namespace {

using Json = nlohmann::json;

// Goes from the newest splice to the oldest, because each one was cut into the text the earlier
// ones had already changed and only fits once the later ones are out again. The text is taken by
// value, so the caller's copy stays edited.
std::string Undone(std::string text, const std::vector<TextSplice>& log) {
    for (auto it = log.rbegin(); it != log.rend(); ++it) RevertSplice(text, *it);
    return text;
}

TEST(JsonTextEditTest, NumbersAreWrittenShortAndKeepTheLookOfWhatTheyReplace) {
    struct Case {
        Json value;
        // `like` is the spelling of the number being replaced, empty when there is none. It sets
        // only the look: 2.0 comes out as "2.0" where "1.0" stood and as "2" where "1" stood, and
        // the integer 2 becomes "2.0" over "0.5".
        std::string like, want;
    } cases[] = {
        {Json(static_cast<double>(0.1f)), "", "0.1"},   // a float's own digits, not the double's
        {Json(0.1), "", "0.1"},
        {Json(2.0), "1.0", "2.0"},                      // a whole value where "1.0" stood
        {Json(2.0), "1", "2"},
        {Json(2), "0.5", "2.0"},
        {Json(-0.0), "", "0"},                          // no "-0"
        {Json(static_cast<double>(12.25f)), "1.5", "12.25"},
        {Json(static_cast<double>(-24.702f)), "", "-24.702"},
        {Json(1e-7), "", "1e-07"},
        {Json(123456789.0), "", "123456789"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.like), c.want) << c.value.dump() << " like " << c.like;
    EXPECT_EQ(FormatJson(Json::parse(R"({"a": [1, 2.5, "x"], "b": {"c": true, "d": null}})")),
              R"({"a": [1, 2.5, "x"], "b": {"c": true, "d": null}})");
}

TEST(JsonTextEditTest, ASetChangesOnlyTheNumbersThatChanged) {
    const std::string before = R"({"name": "S", "objects": [
    {"prefab": "level_ground", "name": "G", "transform": {"position": [1.0, 0.0, 0], "scale": [12.0, 12.0, 4]}}
  ]})";
    std::string text = before;
    std::vector<TextSplice> log;
    JsonTextEditor ed(text, &log);
    // The array is compared number by number and only 1.0 differs. The zeros equal what is
    // written, whatever their spelling, so the last stays "0" though 0.0 is set, and the log gets
    // a single splice.
    ASSERT_TRUE(ed.Set("/objects/0/transform/position", Json::array({2.5, 0.0, 0.0})));
    EXPECT_EQ(text, R"({"name": "S", "objects": [
    {"prefab": "level_ground", "name": "G", "transform": {"position": [2.5, 0.0, 0], "scale": [12.0, 12.0, 4]}}
  ]})");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].removed, "1.0");
    EXPECT_EQ(log[0].inserted, "2.5");
    // A value equal as a float keeps its spelling: 0.1 written, 0.1f set.
    std::string floats = R"({"v": [0.1, 0.7]})";
    // The log may be null; the edit then leaves nothing to undo. 0.1f widened to a double is about
    // 0.1000000015, so a comparison as doubles would rewrite both numbers, while as floats they
    // match.
    JsonTextEditor fe(floats, nullptr);
    fe.Set("/v", Json::array({static_cast<double>(0.1f), static_cast<double>(0.7f)}));
    EXPECT_EQ(floats, R"({"v": [0.1, 0.7]})");
    // A new key goes where the order says: rotation between position and scale.
    ASSERT_TRUE(ed.Set("/objects/0/transform/rotation", Json::array({0, 0, 15}), {"position", "rotation", "scale"}));
    EXPECT_NE(text.find(R"("position": [2.5, 0.0, 0], "rotation": [0, 0, 15], "scale": [12.0, 12.0, 4])"), std::string::npos) << text;
    // A merge keeps what the new value does not name.
    ASSERT_TRUE(ed.Set("/objects/0/transform", Json::parse(R"({"scale": [1, 1, 1]})")));
    // Each new scale number takes the look of the one it replaces, so 1 becomes "1.0" over "12.0"
    // and "1" over "4".
    EXPECT_NE(text.find(R"("position": [2.5, 0.0, 0], "rotation": [0, 0, 15], "scale": [1.0, 1.0, 1])"), std::string::npos) << text;
    // A different kind or length replaces the value whole.
    ASSERT_TRUE(ed.Set("/name", Json::array({1, 2})));
    EXPECT_EQ(text.substr(0, 20), R"({"name": [1, 2], "ob)");
    // The log holds the splices of all four sets made through `ed`, so this goes back through
    // every one of them.
    EXPECT_EQ(Undone(text, log), before);
}

TEST(JsonTextEditTest, MembersGoInByTheOrderAndTheLayoutOfTheirObject) {
    // "name" lands after "prefab" and before "transform". "objects" is not in this order, yet "id"
    // still goes right behind "name", the nearest listed key that comes before it.
    const std::vector<std::string> order = {"prefab", "name", "id", "transform", "overrides"};
    struct Case {
        const char* text;
        const char* key;
        const char* want;
    } cases[] = {
        {R"({"prefab": "k", "transform": {}})", "name", R"({"prefab": "k", "name": 1, "transform": {}})"},
        {R"({"prefab": "k", "name": "K"})", "overrides", R"({"prefab": "k", "name": "K", "overrides": 1})"},
        {R"({"name": "K"})", "prefab", R"({"prefab": 1, "name": "K"})"},
        {R"({"name": "K"})", "other", R"({"name": "K", "other": 1})"},  // a key the order does not know: last
        {R"({})", "name", R"({"name": 1})"},
        {"{\n  \"name\": \"S\",\n  \"objects\": []\n}", "id", "{\n  \"name\": \"S\",\n  \"id\": 1,\n  \"objects\": []\n}"},
        {"{\n  \"name\": \"S\"\n}", "transform", "{\n  \"name\": \"S\",\n  \"transform\": 1\n}"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::vector<TextSplice> log;
        JsonTextEditor ed(text, &log);
        // The empty pointer names the root object, and the value is handed over as JSON text. In
        // the objects with one member a line, the new member gets a line with the same two spaces.
        ASSERT_TRUE(ed.InsertMember("", c.key, "1", order)) << c.text;
        EXPECT_EQ(text, c.want) << c.text;
        EXPECT_EQ(Undone(text, log), c.text);
        EXPECT_FALSE(ed.InsertMember("", c.key, "2", order)) << "a key is there once";
    }
}

TEST(JsonTextEditTest, ElementsGetALineOfTheirOwnInOneALineLists) {
    const std::string before = "{\"objects\": [\n"
                               "    {\"name\": \"A\"},\n"
                               "    {\"name\": \"B\", \"children\": [\n"
                               "      {\"name\": \"C\"}\n"
                               "    ]}\n"
                               "  ], \"inline\": [1, 2], \"empty\": []}";
    std::string text = before;
    std::vector<TextSplice> log;
    JsonTextEditor ed(text, &log);
    ASSERT_TRUE(ed.InsertElement("/objects", 1, "{\"name\": \"N\"}"));
    // Index 3 is the end of the list only because N has just gone in. Appending has to put a comma
    // behind B's closing brace and leave none behind Z.
    ASSERT_TRUE(ed.InsertElement("/objects", 3, "{\"name\": \"Z\"}"));
    ASSERT_TRUE(ed.InsertElement("/inline", 2, "3"));
    ASSERT_TRUE(ed.InsertElement("/inline", 0, "0"));
    // An empty list has no sibling whose layout could be copied, so the object gets a line two
    // spaces deeper than the line the list stands on, and the bracket closes at that line's own
    // indentation.
    ASSERT_TRUE(ed.InsertElement("/empty", 0, "{\"x\": 1}"));
    EXPECT_EQ(text, "{\"objects\": [\n"
                    "    {\"name\": \"A\"},\n"
                    "    {\"name\": \"N\"},\n"
                    "    {\"name\": \"B\", \"children\": [\n"
                    "      {\"name\": \"C\"}\n"
                    "    ]},\n"
                    "    {\"name\": \"Z\"}\n"
                    "  ], \"inline\": [0, 1, 2, 3], \"empty\": [\n"
                    "    {\"x\": 1}\n"
                    "  ]}");
    // A many-line element moved deeper keeps its own shape one level in.
    std::string moved = ed.Raw("/objects/2");
    // `moved` is a copy of B's text whose later lines still carry their old indentation. Passing
    // the indentation B stood at lets the insert shift them: B goes from 4 spaces to 6 and its
    // child C from 6 to 8.
    ASSERT_TRUE(ed.InsertElement("/objects/2/children", 1, moved, ed.IndentOf("/objects/2")));
    EXPECT_NE(text.find("      {\"name\": \"C\"},\n"
                        "      {\"name\": \"B\", \"children\": [\n"
                        "        {\"name\": \"C\"}\n"
                        "      ]}\n"
                        "    ]}"),
              std::string::npos)
        << text;
    EXPECT_EQ(Undone(text, log), before);
}

TEST(JsonTextEditTest, RemovingTakesTheSeparatorThatGoesWithIt) {
    struct Case {
        const char* pointer;
        const char* want;
    } cases[] = {
        {"/a/0", R"({"a": [2, 3], "b": {"x": 1, "y": 2}})"},
        {"/a/1", R"({"a": [1, 3], "b": {"x": 1, "y": 2}})"},
        {"/a/2", R"({"a": [1, 2], "b": {"x": 1, "y": 2}})"},
        {"/b/x", R"({"a": [1, 2, 3], "b": {"y": 2}})"},
        {"/b/y", R"({"a": [1, 2, 3], "b": {"x": 1}})"},
        {"/b", R"({"a": [1, 2, 3]})"},
    };
    for (const Case& c : cases) {
        std::string text = R"({"a": [1, 2, 3], "b": {"x": 1, "y": 2}})";
        std::vector<TextSplice> log;
        JsonTextEditor ed(text, &log);
        // The first element or member takes the comma after it and the last one the comma before
        // it, so what is left is still valid JSON.
        ASSERT_TRUE(ed.Remove(c.pointer)) << c.pointer;
        EXPECT_EQ(text, c.want) << c.pointer;
    }
    std::string lines = "[\n  {\"a\": 1},\n  {\"b\": 2},\n  {\"c\": 3}\n]";
    JsonTextEditor ed(lines, nullptr);
    ASSERT_TRUE(ed.Remove("/1"));
    EXPECT_EQ(lines, "[\n  {\"a\": 1},\n  {\"c\": 3}\n]");
    ASSERT_TRUE(ed.Remove("/0"));
    ASSERT_TRUE(ed.Remove("/0"));
    // Once the last element is gone the line breaks go too, leaving "[]" and not two brackets on
    // separate lines.
    EXPECT_EQ(lines, "[]");
    EXPECT_FALSE(ed.Remove("/0"));
    EXPECT_FALSE(ed.Remove("/nothing/here"));
}

TEST(JsonTextEditTest, TheTreeFindsValuesByPointerWithEscapes) {
    std::string text = R"({"a/b": {"c~d": [10, {"e": "x\"y"}]}})";
    JsonTextTree tree;
    ASSERT_TRUE(tree.Parse(text));
    // In a JSON pointer "~1" stands for "/" and "~0" for "~", so this walks key "a/b", key "c~d",
    // index 1, key "e".
    int n = tree.Find("/a~1b/c~0d/1/e");
    ASSERT_GE(n, 0);
    EXPECT_EQ(text.substr(tree.node(n).begin, tree.node(n).end - tree.node(n).begin), R"("x\"y")");
    EXPECT_EQ(tree.Find("/a~1b/c~0d/2"), -1);
    EXPECT_EQ(tree.Find("/nope"), -1);
    EXPECT_FALSE(tree.Parse("{\"a\": }"));
    EXPECT_FALSE(tree.Parse("[1, 2] 3"));
    EXPECT_EQ(JsonPointerChild("/a", "x/y"), "/a/x~1y");
    EXPECT_EQ(JsonPointerParent("/a/b/3"), "/a/b");
    EXPECT_EQ(JsonPointerLast("/a/x~1y"), "x/y");
}

}  // namespace
}  // namespace wobble
