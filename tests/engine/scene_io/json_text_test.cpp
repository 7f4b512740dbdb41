// Where a JSON pointer lands in a level's text: the line and column of the
// value it names, or, for the editor's errors, of the deepest part of it that
// the text holds; and no crash on texts cut short or nested deep.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene_io/json_text.h"

namespace wobble {
namespace {

TEST(JsonPointerPlaceTest, FindsTheValueOrTheDeepestPartThatIsThere) {
    const std::string text =
        "{\n"
        "  \"name\": \"L\",\n"
        "  \"objects\": [\n"
        "    {\"name\": \"a\", \"note\": \"has } and ] and \\\" inside\"},\n"
        "    {\"name\": \"b\",\n"
        "     \"components\": [\n"
        "       {\"type\": \"X\",\n"
        "        \"health\": \"lots\"}]}\n"
        "  ]\n"
        "}\n";
    struct Case {
        const char* pointer;
        int line, column;  // the value's; 0 when the text has none
        int nearestLine;
    } cases[] = {
        {"", 1, 1, 1},
        {"/name", 2, 11, 2},
        {"/objects", 3, 14, 3},
        {"/objects/0", 4, 5, 4},
        {"/objects/1/components/0/health", 8, 19, 8},
        {"/objects/1/components/0/type", 7, 17, 7},
        {"/objects/1/components/7/health", 0, 0, 6},  // no element 7: the array's line
        {"/objects/1/missing", 0, 0, 5},               // no such key: the object's line
        {"/objects/x", 0, 0, 3},
        {"/name/deeper", 0, 0, 2},                     // a plain value has no parts
    };
    for (const Case& c : cases) {
        TextPlace exact = LocateJsonPointer(text, c.pointer);
        EXPECT_EQ(exact.line, c.line) << c.pointer;
        EXPECT_EQ(exact.column, c.column) << c.pointer;
        EXPECT_EQ(LocateJsonPointerNearest(text, c.pointer).line, c.nearestLine) << c.pointer;
    }
}

TEST(JsonPointerPlaceTest, ShortDeepAndEscapedTextsAreSafe) {
    EXPECT_EQ(LocateJsonPointerNearest("", "/a").line, 0);
    EXPECT_EQ(LocateJsonPointerNearest("   \n ", "").line, 0);
    EXPECT_EQ(LocateJsonPointerNearest("{\"a\": [1, 2", "/a/5").line, 1);  // cut short
    EXPECT_EQ(LocateJsonPointer("{\"a\": [1, 2", "/a/5").line, 0);
    EXPECT_EQ(LocateJsonPointerNearest("{\"a~b/c\": \n 4}", "/a~0b~1c").line, 2);
    std::string deep(100000, '[');
    EXPECT_EQ(LocateJsonPointerNearest(deep, "/0/0/0").line, 1);
    // Columns count characters, not bytes.
    EXPECT_EQ(LocateJsonPointer("{\"é\": 1, \"b\": 2}", "/b").column, 15);
}

}  // namespace
}  // namespace wobble
