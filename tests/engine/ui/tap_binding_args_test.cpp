// Bindings that carry arguments: level data names an operation that takes
// parameters and gives their values; the loader checks count and kinds
// against the operation when the scene loads, and every call passes them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/scene_io/json_fields.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/ui/button.h"

namespace wobble {

// What level data may call with arguments.
class ArgumentProbe : public Component {
public:
    int count = 0;
    float delay = 0.0f;
    Rgba color{};
    std::string label;
    Vec3 offset{};
    // Shared by the three operations, so a test can tell how often a binding fired and not just
    // that the values arrived.
    int calls = 0;
    void Take(int n, float d, const Rgba& c, const std::string& s) {
        count = n;
        delay = d;
        color = c;
        label = s;
        ++calls;
    }
    // Something is returned; a binding drops it.
    int Shift(Vec3 by) {
        // Adds instead of assigning, so a tap that called the operation twice would show in the
        // offset.
        offset += by;
        ++calls;
        return calls;
    }
    void Poke() { ++calls; }
};
// The string is the name level data writes, and the method pointer brings the parameter types
// against which the arguments are checked. The kinds listed in the refusal for Take follow its
// signature: int, float, Rgba and string.
WOBBLE_COMPONENT(ArgumentProbe) {
    t.Operation("Take", &ArgumentProbe::Take);
    t.Operation("Shift", &ArgumentProbe::Shift);
    t.Operation("Poke", &ArgumentProbe::Poke);
}

namespace {

class BindingArgsTest : public ::testing::Test {
protected:
    // A probe "@p" and a button whose one tap binding is `binding`.
    bool Load(World& w, const std::string& binding, LoadError& err) {
        // Objects are loaded between BeginBuild and EndBuild, and EndBuild is called after a
        // refused load too, so the world never stays in the building state.
        w.BeginBuild();
        // The probe is object 0 and the button object 1, with Button as its component 0. That is
        // why the expected error paths begin with /objects/1/components/0/onTap/0.
        bool ok = loader.LoadText("args.json",
                                  std::string(R"({"objects": [{"name": "Probe", "id": "p", "components": [{"type": "ArgumentProbe"}]},
                                      {"name": "B", "components": [{"type": "Button", "onTap": [)") +
                                      binding + "]}]}]}",
                                  w, err);
        w.EndBuild();
        return ok;
    }
    SceneLoader loader{"."};
};

TEST_F(BindingArgsTest, ATapPassesTheArgumentsTheLevelDataGives) {
    World w;
    LoadError err;
    ASSERT_TRUE(Load(w, R"({"target": "@p", "operation": "Take", "args": [3, 0.25, "#ff8000", "flash"]})", err))
        << err.ToString();
    Button* b = w.FindObject("B")->GetComponent<Button>();
    ArgumentProbe* p = w.FindObject("Probe")->GetComponent<ArgumentProbe>();
    b->Tap();
    // The second tap shows that the arguments stay with the binding and are not used up by the
    // first call.
    b->Tap();
    EXPECT_EQ(p->calls, 2);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->delay, 0.25f);
    EXPECT_NEAR(p->color.r, 1.0f, 1e-6f);
    // The colour is written as hex pairs: ff is 255 and gives 1, 80 is 128 and gives 128/255, and
    // 00 gives 0.
    EXPECT_NEAR(p->color.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(p->color.b, 0.0f);
    EXPECT_EQ(p->label, "flash");
    // An operation that returns something is bound all the same.
    World w2;
    ASSERT_TRUE(Load(w2, R"({"target": "@p", "operation": "Shift", "args": [[1, 2, 3]]})", err)) << err.ToString();
    // The vector is one argument, so it stands as an array inside the argument array.
    w2.FindObject("B")->GetComponent<Button>()->Tap();
    EXPECT_EQ(w2.FindObject("Probe")->GetComponent<ArgumentProbe>()->offset, (Vec3{1, 2, 3}));
}

TEST_F(BindingArgsTest, ArgumentsThatDoNotFitTheOperationRefuseTheScene) {
    struct Case {
        const char* binding;
        const char* path;
        const char* words;
    } cases[] = {
        {R"({"target": "@p", "operation": "Take", "args": [3, 0.25]})", "/objects/1/components/0/onTap/0/args",
         "takes 4 arguments (a whole number, a number, a colour, a string), the binding gives 2"},
        {R"({"target": "@p", "operation": "Take"})", "/objects/1/components/0/onTap/0", "takes 4 arguments"},
        {R"({"target": "@p", "operation": "Take", "args": ["3", 0.25, [1, 1, 1], "x"]})",
         "/objects/1/components/0/onTap/0/args/0", "expected a whole number"},
        {R"({"target": "@p", "operation": "Take", "args": [3, 0.25, "red", "x"]})", "/objects/1/components/0/onTap/0/args/2",
         "expected a colour"},
        {R"({"target": "@p", "operation": "Poke", "args": [1]})", "/objects/1/components/0/onTap/0/args",
         "takes 0 arguments, the binding gives 1"},
        {R"({"target": "@p", "operation": "Poke", "args": 1})", "/objects/1/components/0/onTap/0/args", "expected an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        // A fresh world for each case keeps the object count below about this load alone.
        World w;
        LoadError err;
        EXPECT_FALSE(Load(w, c.binding, err));
        // The path points as deep as the mistake allows: a wrong count names the args array, a
        // wrong kind names the argument's index, and args left out altogether name the binding
        // itself.
        EXPECT_EQ(err.path, c.path) << err.ToString();
        EXPECT_NE(err.message.find(c.words), std::string::npos) << err.ToString();
        // The probe in the text is valid, yet it must not remain: a refused scene leaves no
        // objects behind.
        EXPECT_EQ(w.ObjectCount(), 0u);
    }
}

TEST_F(BindingArgsTest, ABindingIsWrittenBackWithItsArguments) {
    World w;
    LoadError err;
    ASSERT_TRUE(Load(w, R"({"target": "@p", "operation": "Take", "args": [2, 0.5, [0, 1, 0, 1], "up"]})", err));
    Button* b = w.FindObject("B")->GetComponent<Button>();
    // The last parameter turns the target object into the name that is written. The text referred
    // to the target by its id "p", but this function returns the object's name, so the result is
    // "@Probe".
    Json out = WriteJsonValue(FieldTypeOf<TapBinding>(), &b->onTap[0], [](const GameObject& o) { return o.name; });
    EXPECT_EQ(out["target"], "@Probe");
    EXPECT_EQ(out["operation"], "Take");
    ASSERT_EQ(out["args"].size(), 4u);
    EXPECT_EQ(out["args"][0], 2);
    // 0.5 is exact as a float and as a double, so the comparison needs no tolerance.
    EXPECT_EQ(out["args"][1], 0.5);
    EXPECT_EQ(out["args"][3], "up");
    // A plain tap is written without them.
    World w2;
    ASSERT_TRUE(Load(w2, R"({"target": "@p", "operation": "Poke"})", err));
    Json plain = WriteJsonValue(FieldTypeOf<TapBinding>(), &w2.FindObject("B")->GetComponent<Button>()->onTap[0]);
    // The key is absent and not an empty array.
    EXPECT_FALSE(plain.contains("args"));
}

}  // namespace
}  // namespace wobble
