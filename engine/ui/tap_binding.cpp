#include "engine/ui/tap_binding.h"

#include <typeindex>

#include "engine/core/game_object.h"
#include "engine/scene_io/component_registry.h"

namespace wobble {

bool TapBinding::Bind(GameObject& object, const std::string& op) {
    const ComponentRegistry& reg = ComponentRegistry::Instance();
    for (const auto& c : object.components()) {
        const Component& component = *c;  // typeid of a plain reference: no call inside it to warn about
        const ComponentTypeInfo* info = reg.Find(std::type_index(typeid(component)));
        if (info == nullptr) continue;
        if (const auto* f = info->FindOperation(op)) {
            target = Ref<Component>(c.get());
            operation = op;
            call = f;
            return true;
        }
    }
    return false;
}

void TapBinding::Invoke() const {
    Component* c = target.get();
    if (c != nullptr && call != nullptr) (*call)(*c);
}

namespace {

std::string OperationsOn(GameObject& object) {
    std::string all;
    const ComponentRegistry& reg = ComponentRegistry::Instance();
    for (const auto& c : object.components()) {
        const Component& component = *c;  // typeid of a plain reference: no call inside it to warn about
        const ComponentTypeInfo* info = reg.Find(std::type_index(typeid(component)));
        if (info == nullptr) continue;
        for (const auto& [name, fn] : info->operations) all += (all.empty() ? "" : ", ") + info->name + "." + name;
    }
    return all.empty() ? "none" : all;
}

}  // namespace

bool FieldTraits<TapBinding>::Read(const Json& j, TapBinding& out, LoadContext& ctx, const std::string& path) {
    const char* kShape = "expected a binding {\"target\": \"@id\", \"operation\": \"Name\"}";
    if (!j.is_object()) return ctx.Fail(path, std::string(kShape) + ", got " + JsonKindName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "target" && it.key() != "operation") {
            return ctx.Fail(path + "/" + it.key(), "unknown field \"" + it.key() + "\"; " + kShape);
        }
    }
    if (!j.contains("operation") || !j["operation"].is_string() || j["operation"].get<std::string>().empty()) {
        return ctx.Fail(path + "/operation", "expected the name of an operation");
    }
    if (!j.contains("target") || !j["target"].is_string() || j["target"].get<std::string>().size() < 2 ||
        j["target"].get<std::string>()[0] != '@') {
        return ctx.Fail(path + "/target", "expected a reference \"@id\" to the object whose operation a tap calls");
    }
    std::string op = j["operation"].get<std::string>();
    std::string id = j["target"].get<std::string>().substr(1);
    out = TapBinding();
    out.operation = op;
    TapBinding* slot = &out;
    ctx.DeferReference(id, path + "/target", [slot, op, id, path](GameObject* target, LoadContext& c) {
        if (slot->Bind(*target, op)) return true;
        return c.Fail(path + "/operation", "object \"@" + id + "\" has no component with the operation \"" + op +
                                               "\" (it offers: " + OperationsOn(*target) + ")");
    });
    return true;
}

}  // namespace wobble
