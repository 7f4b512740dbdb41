#include "engine/ui/tap_binding.h"

#include <typeindex>

#include "engine/core/game_object.h"

namespace wobble {

bool TapBinding::Bind(GameObject& object, const std::string& op) {
    const ComponentRegistry& reg = ComponentRegistry::Instance();
    for (const auto& c : object.components()) {
        const Component& comp = *c;
        const ComponentTypeInfo* info = reg.Find(std::type_index(typeid(comp)));
        if (info == nullptr) continue;
        // A tap carries no arguments: only operations without parameters bind.
        if (const OperationInfo* f = info->FindOperation(op); f != nullptr && f->params.empty()) {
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
    if (c != nullptr && call != nullptr) call->Invoke(*c);
}

const FieldType& FieldTraits<TapBinding>::Type() {
    static const BindingType type = [] {
        BindingType t(FieldKind::Binding, typeid(TapBinding), "a binding {\"target\": \"@id\", \"operation\": \"Name\"}");
        t.target = [](const void* v) -> GameObject* {
            Component* c = static_cast<const TapBinding*>(v)->target.get();
            return c != nullptr ? &c->gameObject() : nullptr;
        };
        t.operation = [](const void* v) { return static_cast<const TapBinding*>(v)->operation; };
        t.bind = [](void* v, GameObject& target, const std::string& op) {
            auto& b = *static_cast<TapBinding*>(v);
            b.operation = op;
            return b.Bind(target, op);
        };
        t.clear = [](void* v) { *static_cast<TapBinding*>(v) = TapBinding(); };
        return t;
    }();
    return type;
}

}  // namespace wobble
