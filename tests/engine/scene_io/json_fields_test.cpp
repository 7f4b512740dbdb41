// Level JSON through the field table: what the writer gives back ("copy as
// JSON" in the editor) loads into the same values, for every kind of field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tap_binding.h"
#include "tests/support/test_support.h"

namespace wobble {

// The JSON carries the registered name and not the number: Fast is written back as "Fast", which
// keeps copied text readable.
enum class JsonTestMode { Slow = 0, Fast = 1 };
WOBBLE_ENUM(JsonTestMode, {"Slow", 0}, {"Fast", 1});

// Used both as a single field and as the element of a vector, so nested objects and arrays of
// objects go through the same table.
struct JsonTestRecord {
    using AuthoredRecord = void;
    float speed = 1.5f;
    std::vector<std::string> tags;
};
WOBBLE_RECORD(JsonTestRecord) {
    r.Field("speed", &JsonTestRecord::speed);
    r.Field("tags", &JsonTestRecord::tags);
}

// One field for each kind of value the writer must handle. Two kinds appear twice for a reason:
// target refers to an object and peer to a component, though both are written as an object id;
// mesh and shape have the same type but different JSON forms.
struct JsonTestHolder : Component {
    int count = 7;
    float ratio = 0.5f;
    bool flag = false;
    std::string label;
    Vec2 size{};
    Vec3 offset{};
    Quat turn{};
    Rgba tint{1, 1, 1, 1};
    ResponseCurve curve;
    JsonTestMode mode = JsonTestMode::Slow;
    JsonTestRecord record;
    std::vector<JsonTestRecord> records;
    Ref<GameObject> target;
    Ref<JsonTestHolder> peer;
    // Filled from a built-in name, "Sphere", and written back as that plain string.
    MeshHandle mesh;
    // Filled from a description, and written back as an object with the keys that were given.
    MeshHandle shape;
    Ref<Material> material;
    const Texture* texture = nullptr;
    SpriteHandle sprite;
    std::vector<TapBinding> onTap;
    void Ping() {}
};
// enabled is not listed here, yet the written JSON contains it: it is among the type's fields
// without being registered by this component.
WOBBLE_COMPONENT(JsonTestHolder) {
    t.Field("count", &JsonTestHolder::count);
    t.Field("ratio", &JsonTestHolder::ratio);
    t.Field("flag", &JsonTestHolder::flag);
    t.Field("label", &JsonTestHolder::label);
    t.Field("size", &JsonTestHolder::size);
    t.Field("offset", &JsonTestHolder::offset);
    t.Field("turn", &JsonTestHolder::turn);
    t.Field("tint", &JsonTestHolder::tint);
    t.Field("curve", &JsonTestHolder::curve);
    t.Field("mode", &JsonTestHolder::mode);
    t.Field("record", &JsonTestHolder::record);
    t.Field("records", &JsonTestHolder::records);
    t.Field("target", &JsonTestHolder::target);
    t.Field("peer", &JsonTestHolder::peer);
    t.Field("mesh", &JsonTestHolder::mesh);
    t.Field("shape", &JsonTestHolder::shape);
    t.Field("material", &JsonTestHolder::material);
    t.Field("texture", &JsonTestHolder::texture);
    t.Field("sprite", &JsonTestHolder::sprite);
    t.Field("onTap", &JsonTestHolder::onTap);
    // Registers the method under a name so that onTap entries can refer to it in text.
    t.Operation("Ping", &JsonTestHolder::Ping);
}

namespace {

// The values differ from the defaults in the struct, so a field that is lost on the way shows up
// as a changed value. The fractions, such as 0.25 and 0.5, are exact in binary and can be compared
// with ==. The label contains a quote to test escaping.
const char* kHolder = R"({"type": "JsonTestHolder", "enabled": false, "count": -3, "ratio": 2.5, "flag": true,
    "label": "x\"y", "size": [1, 2], "offset": [0.5, 0, -1], "turn": [0, 0, 90], "tint": [1, 0, 0, 0.5],
    "curve": {"keys": [[0, 0, 1, 1], [1, 1, 0, 0]]}, "mode": "Fast",
    "record": {"speed": 4, "tags": ["a", "b"]}, "records": [{"speed": 1, "tags": []}, {"speed": 2, "tags": ["c"]}],
    "target": "@b", "peer": "@a", "mesh": "Sphere", "shape": {"shape": "Box", "size": [4, 1, 2]},
    "material": {"shader": "JsonTest/Plain", "properties": {"_amount": 0.25}}, "texture": "ui/coin",
    "sprite": "ui/star", "onTap": [{"target": "@a", "operation": "Ping"}]})";

class JsonFieldsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Registered shaders outlive a single test run of this suite, so the lookup keeps a
        // repeated setup from registering the name twice. It has to be there before a scene loads,
        // since the material in kHolder names it.
        if (Shader::Find("JsonTest/Plain") == nullptr) {
            ShaderDesc d;
            d.name = "JsonTest/Plain";
            d.program = "plain";
            // The material sets _amount, so the shader has to declare it, as a float to match the
            // 0.25.
            ShaderPropertyDecl amount;
            amount.name = "_amount";
            amount.kind = PropertyKind::Float;
            d.properties = {amount};
            Shader::Register(d);
        }
    }

    // Pastes the component into object A of a scene that also has B, which gives @a and @b
    // something to refer to. The pointer returned belongs to w, so the World has to outlive it. A
    // failed load is recorded without stopping, which is why callers assert that the result is not
    // null.
    JsonTestHolder* Load(World& w, const std::string& component) {
        SceneLoader loader(dir.path());
        LoadError err;
        w.BeginBuild();
        bool ok = loader.LoadText("scenes/t.json",
                                  R"({"objects": [{"name": "A", "id": "a", "components": [)" + component +
                                      R"(]}, {"name": "B", "id": "b"}]})",
                                  w, err);
        w.EndBuild();
        EXPECT_TRUE(ok) << err.ToString();
        // The object is found by its name "A", while references use its id "a"; the two are
        // separate.
        GameObject* a = w.FindObject("A");
        return a != nullptr ? a->GetComponent<JsonTestHolder>() : nullptr;
    }

    // Every field written back, as the editor copies a component.
    static Json Write(JsonTestHolder& h) {
        const ComponentTypeInfo* info = ComponentRegistry::Instance().Find("JsonTestHolder");
        Json out = {{"type", "JsonTestHolder"}};
        // The writer knows objects but not the ids of the scene text, so the caller supplies the
        // mapping, here for the two objects Load creates. The first branch is a std::string to
        // give the lambda one return type.
        auto idOf = [](const GameObject& o) { return o.name == "A" ? std::string("a") : o.name == "B" ? "b" : ""; };
        // Walks the type's field table rather than the struct, so a newly registered field is
        // covered without touching this function.
        for (const FieldInfo& f : info->fields) out[f.name] = WriteJsonValue(*f.type, info->FieldAddress(f, h), idOf);
        return out;
    }

    testing::TempDir dir;
};

// Goes from text to component to JSON, then through text into a second World and back to JSON. The
// checks on the first JSON matter: comparing just the two results would miss a value that is lost
// in the same way both times.
TEST_F(JsonFieldsTest, WhatIsWrittenLoadsBackTheSame) {
    World first;
    JsonTestHolder* h = Load(first, kHolder);
    ASSERT_NE(h, nullptr);
    Json written = Write(*h);
    EXPECT_EQ(written["enabled"], false);
    EXPECT_EQ(written["count"], -3);
    EXPECT_EQ(written["label"], "x\"y");
    EXPECT_EQ(written["mode"], "Fast");
    EXPECT_EQ(written["target"], "@b");
    EXPECT_EQ(written["peer"], "@a");
    EXPECT_EQ(written["mesh"], "Sphere");
    // Comparing parsed JSON rather than text makes spacing and key order irrelevant.
    EXPECT_EQ(written["shape"], Json::parse(R"({"shape": "Box", "size": [4, 1, 2]})"));
    EXPECT_EQ(written["material"]["properties"]["_amount"], 0.25);
    EXPECT_EQ(written["texture"], "ui/coin");
    EXPECT_EQ(written["sprite"], "ui/star");
    EXPECT_EQ(written["onTap"], Json::parse(R"([{"target": "@a", "operation": "Ping"}])"));
    EXPECT_EQ(written["curve"], Json::parse(R"({"keys": [[0, 0, 1, 1], [1, 1, 0, 0]]})"));
    EXPECT_EQ(written["records"][1]["tags"], Json::parse(R"(["c"])"));

    World second;
    JsonTestHolder* again = Load(second, written.dump());
    ASSERT_NE(again, nullptr);
    // One comparison covers every written field; the checks after it look at the loaded values
    // themselves, which two equally wrong texts would not reveal.
    EXPECT_EQ(Write(*again), written);
    EXPECT_FALSE(again->enabled);
    EXPECT_EQ(again->ratio, 2.5f);
    EXPECT_EQ(again->size, Vec2(1, 2));
    // The angle goes from degrees to a quaternion and back, twice by now, so it is compared with a
    // tolerance.
    EXPECT_NEAR(again->turn.ToEuler().z, 90.0f, 1e-3f);
    EXPECT_EQ(again->tint, (Rgba{1, 0, 0, 0.5f}));
    EXPECT_EQ(again->record.tags, (std::vector<std::string>{"a", "b"}));
    // The reference must lead into the second World. Ids are resolved anew by each load, so a
    // pointer to B in the first World would be an error.
    EXPECT_EQ(again->target.get(), second.FindObject("B"));
    EXPECT_EQ(again->peer.get(), again);
    EXPECT_EQ(again->shape, h->shape);  // one shared mesh per description
    // The material comes from an inline description, and the two loads still end with the same
    // object: equal descriptions share one material, across Worlds too.
    EXPECT_EQ(again->material.get(), h->material.get());
    ASSERT_EQ(again->onTap.size(), 1u);
    EXPECT_EQ(again->onTap[0].target.get(), again);
}

// With just the type given, references and assets keep their defaults, and the writer has to
// produce a null for them rather than leave the key out or invent a name.
TEST_F(JsonFieldsTest, EmptyValuesAreWrittenAsNull) {
    World w;
    JsonTestHolder* h = Load(w, R"({"type": "JsonTestHolder"})");
    ASSERT_NE(h, nullptr);
    Json written = Write(*h);
    for (const char* key : {"target", "peer", "mesh", "shape", "material", "texture", "sprite"}) {
        EXPECT_TRUE(written[key].is_null()) << key << ": " << written[key].dump();
    }
    // A reference to an object the namer cannot name is null, not a guess.
    h->target = Ref<GameObject>(w.CreateObject("Unnamed"));
    const ComponentTypeInfo* info = ComponentRegistry::Instance().Find("JsonTestHolder");
    const FieldInfo* target = info->FindField("target");
    // Calls the writer for one field and without an id function, so no object can be named at all.
    EXPECT_TRUE(WriteJsonValue(*target->type, info->FieldAddress(*target, *h)).is_null());
}

// Works on the field's asset type directly, by address and name, without any JSON. The three
// things to hold are that a name reads back, that a known name takes effect, and that a refused
// one leaves the field as it was.
TEST_F(JsonFieldsTest, AssetsAreNamedAndSetByNameAsAnInspectorDoes) {
    World w;
    JsonTestHolder* h = Load(w, kHolder);
    ASSERT_NE(h, nullptr);
    const ComponentTypeInfo* info = ComponentRegistry::Instance().Find("JsonTestHolder");
    // The cast is unchecked, so this may be used for asset fields alone; asking for "count" would
    // be undefined behaviour.
    auto asset = [&](const char* field) -> const AssetType& {
        return static_cast<const AssetType&>(*info->FindField(field)->type);
    };
    auto at = [&](const char* field) { return info->FieldAddress(*info->FindField(field), *h); };
    std::string why;
    EXPECT_EQ(asset("mesh").name(at("mesh")), "Sphere");
    EXPECT_TRUE(asset("mesh").setByName(at("mesh"), "Box", why));
    EXPECT_EQ(h->mesh, BuiltinMesh("Box"));
    EXPECT_FALSE(asset("mesh").setByName(at("mesh"), "Teapot", why));
    // The reason repeats the name that was refused, so that a person typing it can see what was
    // wrong.
    EXPECT_NE(why.find("Teapot"), std::string::npos);
    EXPECT_EQ(h->mesh, BuiltinMesh("Box"));  // a refused name changes nothing
    EXPECT_TRUE(asset("sprite").setByName(at("sprite"), "ui/heart", why));
    EXPECT_EQ(h->sprite.name, "ui/heart");
    // A sprite name that climbs out of its folder is refused, and so is the absolute path given as
    // a texture below.
    EXPECT_FALSE(asset("sprite").setByName(at("sprite"), "../x", why));
    EXPECT_FALSE(asset("texture").setByName(at("texture"), "/etc/passwd", why));
    // Still the name loaded from kHolder, which shows that the refused path did not overwrite it.
    EXPECT_EQ(asset("texture").name(at("texture")), "ui/coin");
    EXPECT_TRUE(asset("material").setByName(at("material"), "", why));
    EXPECT_FALSE(h->material);
    EXPECT_FALSE(asset("material").setByName(at("material"), "never_loaded", why));
}

}  // namespace
}  // namespace wobble
