/*
 * Ties an operation name to a component and calls it later with stored arguments. Bind finds the
 * operation and makes one argument slot per parameter; the field type then gives out each slot's
 * type and address so that a value can be written there, and Invoke hands the same addresses to
 * the operation. Bind has to come before the arguments are filled, since it resets them.
 */
#include "engine/ui/tap_binding.h"

#include <typeindex>

#include "engine/core/game_object.h"

namespace wobble {

void* BindingArgument::address() {
    if (type == nullptr) return nullptr;
    // Writing and reading an argument both come through here, so a new kind needs its own member
    // and case; until then Invoke gives up on it.
    switch (type->kind) {
        case FieldKind::Bool: return &b;
        case FieldKind::Int: return &i;
        case FieldKind::Float: return &f;
        case FieldKind::String: return &s;
        case FieldKind::Vec2: return &v2;
        case FieldKind::Vec3: return &v3;
        case FieldKind::Color: return &c;
        default: return nullptr;
    }
}

bool TapBinding::Bind(GameObject& object, const std::string& op) {
    const ComponentRegistry& reg = ComponentRegistry::Instance();
    for (const auto& c : object.components()) {
        // Applied to a reference, typeid yields the object's concrete class, which is the key the
        // registry needs; on the pointer it would yield the pointer type.
        const Component& comp = *c;
        const ComponentTypeInfo* info = reg.Find(std::type_index(typeid(comp)));
        if (info == nullptr) continue;
        // An operation with too many parameters is passed over and the search goes on, because
        // Invoke has only kMaxArguments slots to pass.
        if (const OperationInfo* f = info->FindOperation(op); f != nullptr && f->params.size() <= kMaxArguments) {
            target = Ref<Component>(c.get());
            operation = op;
            call = f;
            args.assign(f->params.size(), BindingArgument());
            for (std::size_t i = 0; i < args.size(); ++i) args[i].type = f->params[i];
            return true;
        }
    }
    return false;
}

void TapBinding::Invoke() const {
    Component* c = target.get();
    // The count is compared again because args is public and may have changed since Bind.
    if (c == nullptr || call == nullptr || args.size() != call->params.size()) return;
    void* values[kMaxArguments] = {};
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The call reads its arguments; the binding keeps them for the next call.
        values[i] = const_cast<BindingArgument&>(args[i]).address();
        if (values[i] == nullptr) return;
    }
    call->Invoke(*c, values);
}

void InvokeAll(const std::vector<TapBinding>& bindings) {
    // A call may destroy the element that holds the list: go through a copy.
    std::vector<TapBinding> calls = bindings;
    // Each copy holds its own reference, and Invoke checks it just before calling, so a target
    // destroyed by an earlier call in the list is skipped.
    for (const TapBinding& b : calls) b.Invoke();
}

const FieldType& FieldTraits<TapBinding>::Type() {
    static const BindingType type = [] {
        BindingType t(FieldKind::Binding, typeid(TapBinding),
                      "a binding {\"target\": \"@id\", \"operation\": \"Name\"} (with \"args\": [...] for an operation that takes them)");
        t.target = [](const void* v) -> GameObject* {
            Component* c = static_cast<const TapBinding*>(v)->target.get();
            return c != nullptr ? &c->gameObject() : nullptr;
        };
        t.operation = [](const void* v) { return static_cast<const TapBinding*>(v)->operation; };
        t.bind = [](void* v, GameObject& target, const std::string& op) {
            auto& b = *static_cast<TapBinding*>(v);
            // Stored ahead of Bind, which sets the name only on success, so the requested name
            // stays readable after a failed bind.
            b.operation = op;
            return b.Bind(target, op);
        };
        t.clear = [](void* v) { *static_cast<TapBinding*>(v) = TapBinding(); };
        t.argumentCount = [](const void* v) { return static_cast<const TapBinding*>(v)->args.size(); };
        t.argumentType = [](const void* v, std::size_t i) { return static_cast<const TapBinding*>(v)->args[i].type; };
        // The address points into the args vector and goes stale once the binding is bound again
        // or cleared.
        t.argument = [](void* v, std::size_t i) { return static_cast<TapBinding*>(v)->args[i].address(); };
        return t;
    }();
    return type;
}

}  // namespace wobble
