// The counter's editor-only starting count: applied at create only while the
// world runs in the level editor, never in the game.
#include <gtest/gtest.h>

#include "game/ui/resource_controller.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

int CountAtStart(bool editor, bool overrideCount) {
    testing::TempDir dir;
    std::string counter = std::string(R"([{"name": "Gold", "components": [{"type": "ResourceController", "overrideStartingCount": )") +
                          (overrideCount ? "true" : "false") + R"(, "editorStartingCount": 77}]}])";
    testing::WriteScenes(dir, {{0, counter}}, 4);
    testing::TestEngine t = testing::MakeEngine(dir.path(), R"({"t_Gold_count": 12})");
    t.engine->SetEditorMode(editor);
    std::string error;
    EXPECT_TRUE(t.engine->Boot(0, error)) << error;
    ResourceController* c = t.world().FindObject("Gold")->GetComponent<ResourceController>();
    int count = c->GetResource();
    // The override is saved like any change (a save is due at once).
    t.Frames(30);
    EXPECT_EQ(t.settings().GetInt("t_Gold_count", -1), count);
    return count;
}

TEST(ResourceControllerEditorTest, TheStartingCountOverridesOnlyInTheEditor) {
    EXPECT_EQ(CountAtStart(/*editor=*/true, /*override=*/true), 77);
    EXPECT_EQ(CountAtStart(true, false), 12);
    EXPECT_EQ(CountAtStart(false, true), 12);  // the game never applies it
}

}  // namespace
}  // namespace wobble
