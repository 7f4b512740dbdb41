// The field table as a generic inspector sees it: every authored field of a
// component listed with its kind, read and changed live through its address,
// and operations (with and without arguments) called by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"

namespace wobble {

// The gap between 0 and 4 keeps a value from being mistaken for a position in the list of names.
enum class TableTestMode { Slow = 0, Fast = 4 };
WOBBLE_ENUM(TableTestMode, {"Slow", 0}, {"Fast", 4});

struct TableTestRecord {
    using AuthoredRecord = void;
    float speed = 1.5f;
    std::vector<Vec2> points;
};
// The order of these calls is the order in the table: the tests reach speed as field 0 and points
// as field 1.
WOBBLE_RECORD(TableTestRecord) {
    r.Field("speed", &TableTestRecord::speed);
    r.Field("points", &TableTestRecord::points);
}

// Has no fields of its own; it exists so that a typed reference has a component to accept or
// refuse.
struct TableTestOther : Component {};
WOBBLE_COMPONENT(TableTestOther) {}

struct TableTestBase : Component {
    int count = 7;  // a field declared on a base class
};

// Carries at least one field of each kind the tests expect, with defaults that differ from the
// values written later.
struct TableTestHolder : TableTestBase {
    float ratio = 0.5f;
    bool flag = false;
    std::string label = "none";
    Vec2 size{1, 2};
    Vec3 offset{};
    Quat turn{};
    Rgba tint{1, 1, 1, 1};
    ResponseCurve curve;
    TableTestMode mode = TableTestMode::Slow;
    TableTestRecord record;
    std::vector<int> list;
    Ref<GameObject> target;
    Ref<TableTestOther> other;

    // These three are not registered, so they stay out of the field list; they only record what
    // the operations did.
    int pokes = 0;
    float lastAmount = 0;
    Rgba lastColor{};
    void Poke() { ++pokes; }
    void Pulse(float amount, const Rgba& color) {
        lastAmount = amount;
        lastColor = color;
    }
};
WOBBLE_COMPONENT(TableTestHolder) {
    // In C++ this pointer has the type of a member of TableTestBase, not of TableTestHolder, so
    // the table has to accept fields inherited from a base.
    t.Field("count", &TableTestHolder::count);
    t.Field("ratio", &TableTestHolder::ratio);
    t.Field("flag", &TableTestHolder::flag);
    t.Field("label", &TableTestHolder::label);
    t.Field("size", &TableTestHolder::size);
    t.Field("offset", &TableTestHolder::offset);
    t.Field("turn", &TableTestHolder::turn);
    t.Field("tint", &TableTestHolder::tint);
    t.Field("curve", &TableTestHolder::curve);
    t.Field("mode", &TableTestHolder::mode);
    t.Field("record", &TableTestHolder::record);
    t.Field("list", &TableTestHolder::list);
    t.Field("target", &TableTestHolder::target);
    t.Field("other", &TableTestHolder::other);
    t.Operation("Poke", &TableTestHolder::Poke);
    t.Operation("Pulse", &TableTestHolder::Pulse);
}

namespace {

// Returns the registry's own entry by reference, not a copy, which lets a test compare addresses.
const ComponentTypeInfo& Info() {
    const ComponentTypeInfo* info = ComponentRegistry::Instance().Find("TableTestHolder");
    EXPECT_NE(info, nullptr);
    return *info;
}

TEST(FieldTableTest, ListsEveryAuthoredFieldInOrderWithItsKind) {
    const ComponentTypeInfo& info = Info();
    // Looking up by C++ type and by name must lead to the same entry, not to two equal ones.
    EXPECT_EQ(ComponentRegistry::Instance().Find(std::type_index(typeid(TableTestHolder))), &info);
    // "enabled" comes first although the holder never registers it; the rest follow in the order
    // of registration.
    const std::pair<const char*, FieldKind> expected[] = {
        {"enabled", FieldKind::Bool},    {"count", FieldKind::Int},    {"ratio", FieldKind::Float},
        {"flag", FieldKind::Bool},       {"label", FieldKind::String}, {"size", FieldKind::Vec2},
        {"offset", FieldKind::Vec3},     {"turn", FieldKind::Quat},    {"tint", FieldKind::Color},
        {"curve", FieldKind::Curve},     {"mode", FieldKind::Enum},    {"record", FieldKind::Record},
        {"list", FieldKind::Array},      {"target", FieldKind::ObjectRef}, {"other", FieldKind::ComponentRef},
    };
    // This has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(info.fields.size(), std::size(expected));
    for (std::size_t i = 0; i < info.fields.size(); ++i) {
        EXPECT_EQ(info.fields[i].name, expected[i].first);
        EXPECT_EQ(info.fields[i].type->kind, expected[i].second) << expected[i].first;
    }
    // The kind says which descriptor class stands behind the type pointer. The static casts here
    // and below check nothing themselves, so each relies on the kind being right.
    const auto& mode = static_cast<const EnumType&>(*info.FindField("mode")->type);
    EXPECT_EQ(mode.AllNames(), "Slow, Fast");
    EXPECT_EQ(mode.FindName("Fast")->value, 4);
    // 3 lies between the two named values, so the lookup must match exactly and not settle for the
    // nearest.
    EXPECT_EQ(mode.FindValue(3), nullptr);
    const auto& record = static_cast<const RecordType&>(*info.FindField("record")->type);
    ASSERT_TRUE(record.table->registered);
    ASSERT_EQ(record.table->fields.size(), 2u);
    EXPECT_EQ(record.table->fields[1].type->kind, FieldKind::Array);
    // Descriptors nest: the record's table leads to an array type, which leads to the type of its
    // elements.
    EXPECT_EQ(static_cast<const ArrayType&>(*record.table->fields[1].type).element->kind, FieldKind::Vec2);
    EXPECT_EQ(static_cast<const ArrayType&>(*info.FindField("list")->type).element->kind, FieldKind::Int);
    EXPECT_EQ(static_cast<const RefType&>(*info.FindField("other")->type).target, std::type_index(typeid(TableTestOther)));
    EXPECT_EQ(info.FindField("nothing"), nullptr);
}

TEST(FieldTableTest, AddressesReachTheLiveValues) {
    World w;
    GameObject* o = w.CreateObject("o");
    auto* h = o->AddComponent<TableTestHolder>();
    const ComponentTypeInfo& info = Info();
    // Finds the field by name and gives its untyped address inside this one component. The caller
    // must cast it to the field's exact type, as nothing checks a plain static_cast from void.
    auto at = [&](const char* name) { return info.FieldAddress(*info.FindField(name), *h); };

    *static_cast<bool*>(at("enabled")) = false;
    *static_cast<int*>(at("count")) = 12;
    *FieldAs<float>(*info.FindField("ratio")->type, at("ratio")) = 0.25f;
    *static_cast<std::string*>(at("label")) = "changed";
    EXPECT_FALSE(h->enabled);
    EXPECT_EQ(h->count, 12);
    EXPECT_EQ(h->ratio, 0.25f);
    EXPECT_EQ(h->label, "changed");
    // A typed view of the wrong type is refused rather than reinterpreted.
    EXPECT_EQ(FieldAs<float>(*info.FindField("count")->type, at("count")), nullptr);

    const auto& mode = static_cast<const EnumType&>(*info.FindField("mode")->type);
    // Enums are written and read as integers through the descriptor, so a caller needs no
    // knowledge of the C++ enum: 4 arrives as Fast.
    mode.set(at("mode"), 4);
    EXPECT_EQ(h->mode, TableTestMode::Fast);
    EXPECT_EQ(mode.get(at("mode")), 4);

    const auto& list = static_cast<const ArrayType&>(*info.FindField("list")->type);
    // Resize before asking for an element's address, since growing a vector may move its contents.
    // The new elements start at zero, so writing 9 to index 2 gives {0, 0, 9}.
    list.resize(at("list"), 3);
    *static_cast<int*>(list.at(at("list"), 2)) = 9;
    EXPECT_EQ(h->list, (std::vector<int>{0, 0, 9}));
    EXPECT_EQ(list.size(at("list")), 3u);

    const auto& record = static_cast<const RecordType&>(*info.FindField("record")->type);
    // An address inside a record takes two steps: the component gives the address of the record,
    // and the record's own field gives the address within it.
    const FieldInfo& speed = record.table->fields[0];
    *static_cast<float*>(speed.address(at("record"))) = 8.0f;
    EXPECT_EQ(h->record.speed, 8.0f);

    GameObject* plain = w.CreateObject("plain");
    GameObject* withOther = w.CreateObject("withOther");
    auto* other = withOther->AddComponent<TableTestOther>();
    const auto& target = static_cast<const RefType&>(*info.FindField("target")->type);
    EXPECT_TRUE(target.set(at("target"), plain));
    EXPECT_EQ(h->target.get(), plain);
    EXPECT_EQ(target.object(at("target")), plain);
    const auto& otherRef = static_cast<const RefType&>(*info.FindField("other")->type);
    // A component reference is set by handing over an object, and the component is looked up on
    // it. Without a match the call returns false and the reference stays empty.
    EXPECT_FALSE(otherRef.set(at("other"), plain));  // no TableTestOther there
    EXPECT_FALSE(h->other);
    EXPECT_TRUE(otherRef.set(at("other"), withOther));
    EXPECT_EQ(h->other.get(), other);
    // The way back gives the object that carries the component, so an inspector can deal in
    // objects for both kinds of reference.
    EXPECT_EQ(otherRef.object(at("other")), withOther);
    // Null is a valid value that clears the reference, so it returns true, unlike an object that
    // lacks the component.
    EXPECT_TRUE(otherRef.set(at("other"), nullptr));
    EXPECT_FALSE(h->other);
}

TEST(FieldTableTest, OperationsAreCalledByNameWithTheirArguments) {
    World w;
    auto* h = w.CreateObject("o")->AddComponent<TableTestHolder>();
    const ComponentTypeInfo& info = Info();
    const OperationInfo* poke = info.FindOperation("Poke");
    ASSERT_NE(poke, nullptr);
    EXPECT_TRUE(poke->params.empty());
    // Operations belong to the type, not to an instance, so the component to act on is passed with
    // each call.
    poke->Invoke(*h);
    poke->Invoke(*h);
    EXPECT_EQ(h->pokes, 2);

    const OperationInfo* pulse = info.FindOperation("Pulse");
    ASSERT_NE(pulse, nullptr);
    ASSERT_EQ(pulse->params.size(), 2u);
    EXPECT_EQ(pulse->params[0]->kind, FieldKind::Float);
    // Pulse takes its colour by const reference, yet the parameter is listed as a plain colour:
    // the kind describes the value, not how it is passed.
    EXPECT_EQ(pulse->params[1]->kind, FieldKind::Color);
    float amount = 0.75f;
    Rgba color{0.1f, 0.2f, 0.3f, 1.0f};
    // The arguments are addresses of values, in the order of params and of exactly those types.
    // The values must stay alive until the call returns.
    void* args[] = {&amount, &color};
    pulse->Invoke(*h, args);
    EXPECT_EQ(h->lastAmount, 0.75f);
    EXPECT_EQ(h->lastColor, color);
    EXPECT_EQ(info.FindOperation("Explode"), nullptr);
    // The listing for an object names each operation with its component type in front.
    EXPECT_NE(ComponentRegistry::Instance().OperationsOn(h->gameObject()).find("TableTestHolder.Pulse"), std::string::npos);
}

TEST(FieldTableTest, CloningCopiesEveryField) {
    World w;
    auto* h = w.CreateObject("a")->AddComponent<TableTestHolder>();
    // The three values cover a field from the base class, a vector, and a vector nested in a
    // record.
    h->count = 3;
    h->list = {4, 5};
    h->record.points = {{1, 2}};
    GameObject* b = w.CreateObject("b");
    // Clone creates the new component on the given object and returns it as a base pointer, so the
    // cast also proves that it has the same type.
    auto* copy = dynamic_cast<TableTestHolder*>(ComponentRegistry::Instance().Clone(*h, *b));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->gameObject(), b);
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->list, h->list);
    EXPECT_EQ(copy->record.points, h->record.points);
}

}  // namespace
}  // namespace wobble
