// The editor around a running game, headless: hot reload of the scene, its
// prefabs and materials (in place, keeping the editor's camera), a broken file
// that leaves the last good scene playing with its error and line, restart,
// and inspector edits that validate at once and copy as JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/fields/component_registry.h"
#include "engine/editor/editor_session.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "tests/support/test_support.h"

namespace wobble {

// A component whose editor validate keeps `speed` at 0 or more.
class ReloadProbe : public Component {
public:
    float speed = 0.0f;
    int count = 0;
    int validates = 0;
    void OnEditorValidate() override {
        ++validates;
        if (speed < 0.0f) speed = 0.0f;
    }
};

WOBBLE_COMPONENT(ReloadProbe) {
    t.Field("speed", &ReloadProbe::speed);
    t.Field("count", &ReloadProbe::count);
}

namespace {

const char* kScene = R"({"name": "S", "objects": [
  {"name": "Root", "children": [{"prefab": "thing", "name": "Thing"}]}]})";
const char* kPrefab = R"({"name": "Thing", "components": [
  {"type": "ReloadProbe", "speed": 2, "count": 1},
  {"type": "MeshFilter", "mesh": "Box"}, {"type": "MeshRenderer", "material": "paint"}]})";
const char* kPaint = R"({"shader": "Shader Graphs/Toon-v5", "properties": {"_tint": "#ff0000"}})";

class EditorSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scene 1 is the one under edit; the rest of the list is empty scenes.
        testing::WriteScenes(dir, {}, 4);
        dir.Write("scenes/s1.json", kScene);
        dir.Write("prefabs/thing.json", kPrefab);
        dir.Write("materials/paint.json", kPaint);
        t = testing::MakeEngine(dir.path());
        session = std::make_unique<EditorSession>(*t.engine, dir.path());
        std::string error;
        ASSERT_TRUE(session->Open(1, error)) << error;
    }
    GameObject* Thing() { return t.world().FindObject("Thing"); }
    ReloadProbe* Probe() { return Thing() ? Thing()->GetComponent<ReloadProbe>() : nullptr; }
    Rgba Tint() {
        const Material* m = Thing()->GetComponent<MeshRenderer>()->sharedMaterial.get();
        return m->GetColor(Shader::PropertyToID("_tint"));
    }
    // Frames of 1/60 s, the editor looking at the files as it does in its loop.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            now += 1.0 / 60.0;
            session->PollFiles(now);
            t.engine->RunFrame(session->NextFrameDelta(1.0f / 60.0f));
        }
    }

    testing::TempDir dir;
    testing::TestEngine t;
    std::unique_ptr<EditorSession> session;
    double now = 0.0;
};

TEST_F(EditorSessionTest, OpensInEditorModeWatchingEveryFileItUses) {
    EXPECT_TRUE(t.engine->editorMode());
    EXPECT_EQ(session->sceneFile(), "scenes/s1.json");
    std::vector<std::string> files = session->watchedFiles();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"materials/paint.json", "prefabs/thing.json", "scenes/s1.json"}));
    ASSERT_NE(Probe(), nullptr);
    EXPECT_EQ(Probe()->validates, 1);  // validated after the load
}

TEST_F(EditorSessionTest, ChangesToThePrefabOrMaterialReloadWithinHalfASecond) {
    Run(0.2f);
    session->EngageFreeCamera();
    session->freeCamera().Pan(100, 50, 960);
    const Vec3 camera = session->freeCamera().position();
    dir.Write("prefabs/thing.json", std::string(kPrefab).replace(std::string(kPrefab).find("\"speed\": 2"), 10, "\"speed\": 7"));
    Run(0.5f);
    ASSERT_NE(Probe(), nullptr);
    EXPECT_FLOAT_EQ(Probe()->speed, 7.0f);
    EXPECT_EQ(session->reloads(), 1);
    EXPECT_EQ(Tint(), Rgba(1, 0, 0, 1));
    dir.Write("materials/paint.json", R"({"shader": "Shader Graphs/Toon-v5", "properties": {"_tint": "#00ff00"}})");
    Run(0.5f);
    EXPECT_EQ(Tint(), Rgba(0, 1, 0, 1));
    EXPECT_EQ(session->reloads(), 2);
    // The editor's own view survives the reloads.
    EXPECT_TRUE(session->freeCamera().active());
    EXPECT_EQ(session->freeCamera().position(), camera);
}

TEST_F(EditorSessionTest, ABrokenFileKeepsTheLastGoodSceneAndSaysWhereItIsWrong) {
    // Playing, so "keeps playing" can be seen.
    std::string error;
    ASSERT_TRUE(session->Play(error)) << error;
    Run(0.1f);
    ReloadProbe* before = Probe();
    ASSERT_NE(before, nullptr);
    // A mark the files do not hold: only the object built before has it (an
    // address alone may be handed out again once that object is gone).
    before->count = 42;
    dir.Write("prefabs/thing.json", "{\"name\": \"Thing\", \"components\": [\n"
                                    "  {\"type\": \"ReloadProbe\",\n"
                                    "   \"speed\": \"fast\"}]}");
    Run(0.5f);
    ASSERT_TRUE(session->hasError());
    const EditorError& e = session->lastError();
    EXPECT_EQ(e.file, "prefabs/thing.json");
    EXPECT_NE(e.path.find("speed"), std::string::npos) << e.path;
    EXPECT_EQ(e.line, 3);
    EXPECT_NE(e.ToString().find("line 3"), std::string::npos) << e.ToString();
    // The old scene is still there and still runs.
    EXPECT_EQ(Probe(), before);
    EXPECT_EQ(Probe()->count, 42);
    std::int64_t steps = t.world().time().physicsStepCount;
    Run(0.2f);
    EXPECT_GT(t.world().time().physicsStepCount, steps);
    // Not JSON at all: an error too, the scene stays.
    dir.Write("scenes/s1.json", "{\"objects\": [");
    Run(0.5f);
    EXPECT_TRUE(session->hasError());
    EXPECT_EQ(session->lastError().file, "scenes/s1.json");
    EXPECT_EQ(Probe(), before);
    EXPECT_EQ(Probe()->count, 42);
    // Mended: the error goes and the new scene is built.
    dir.Write("scenes/s1.json", kScene);
    dir.Write("prefabs/thing.json", kPrefab);
    Run(0.5f);
    EXPECT_FALSE(session->hasError());
    ASSERT_NE(Probe(), nullptr);
    EXPECT_EQ(Probe()->count, 1);  // built anew from the file
    EXPECT_EQ(session->reloads(), 1);
}

TEST_F(EditorSessionTest, RestartRebuildsTheSceneAndKeepsTheSelectionByPlace) {
    session->Select(Thing());
    Probe()->speed = 99.0f;
    EXPECT_TRUE(session->Restart());
    ASSERT_NE(session->selected(), nullptr);
    EXPECT_EQ(session->selected(), Thing());
    EXPECT_FLOAT_EQ(Probe()->speed, 2.0f);
}

TEST_F(EditorSessionTest, EditsValidateAtOnceAndCopyAsJsonInTheLevelFormat) {
    GameObject* thing = Thing();
    session->Select(thing);
    EXPECT_EQ(session->ChangedFieldsJson(), "");  // nothing edited yet
    ReloadProbe* p = Probe();
    int validates = p->validates;
    p->speed = -3.0f;
    session->NoteEdit(*thing, p, "speed");
    EXPECT_EQ(p->validates, validates + 1);
    EXPECT_EQ(p->speed, 0.0f);  // the component's own clamp ran
    p->speed = 4.5f;
    session->NoteEdit(*thing, p, "speed");
    thing->transform().SetLocalPosition({1, 2, 3});
    session->NoteEdit(*thing, nullptr, "transform/position");
    nlohmann::json j = nlohmann::json::parse(session->ChangedFieldsJson());
    EXPECT_EQ(j["name"], "Thing");
    EXPECT_EQ(j["transform"]["position"], nlohmann::json::array({1.0, 2.0, 3.0}));
    EXPECT_FALSE(j["transform"].contains("scale"));
    ASSERT_EQ(j["components"].size(), 1u);
    EXPECT_EQ(j["components"][0]["type"], "ReloadProbe");
    EXPECT_EQ(j["components"][0]["speed"], 4.5);
    EXPECT_FALSE(j["components"][0].contains("count"));  // untouched fields stay out
    // Another object's edits are not the selection's.
    session->Select(t.world().FindObject("Root"));
    EXPECT_EQ(session->ChangedFieldsJson(), "");
}

}  // namespace
}  // namespace wobble
