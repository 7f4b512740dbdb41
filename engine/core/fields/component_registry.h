// The component registry: the one table of authored fields. Every component
// type that level data may name registers once, with its authored fields
// (name and member; the default is whatever a default-constructed component
// holds), the managers it needs, and the operations level data may bind. The
// loader (scene_io/, JSON), the editor's inspector and Instantiate all read it.
//
//   WOBBLE_COMPONENT(JoystickManager) {
//       t.Field("stickRange", &JoystickManager::stickRange);    // any type with FieldTraits
//       t.Requires<InputManager>();                             // a manager the scene must hold
//       t.Operation("OnTapContinue", &JoystickManager::Reset);  // bindable: void(Args...)
//   }
//
// Reading it (an inspector, the loader):
//   const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(std::type_index(typeid(c)));
//   for (const FieldInfo& f : info->fields) {      // "enabled" first, then as registered
//       void* v = info->FieldAddress(f, c);        // the live value
//       switch (f.type->kind) { ... }              // field_type.h: what v points at per kind
//   }
//   info->FindOperation("OnTapContinue")->Invoke(c);
// Operations may take arguments (each an authored kind): OperationInfo::params
// lists their types and Invoke(c, args) takes one value pointer per parameter.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields/field_traits.h"

namespace wobble {

class GameObject;

struct OperationInfo {
    std::string name;
    std::vector<const FieldType*> params;  // empty for a plain call (a button tap)
    std::function<void(Component&, void* const* args)> call;

    // args holds one value pointer per parameter, each of its parameter's type.
    void Invoke(Component& c, void* const* args = nullptr) const { call(c, args); }
};

struct ComponentTypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    // The component as a pointer to its own type: what FieldInfo::address takes.
    void* (*self)(Component& c) = nullptr;
    FieldList fields;
    // Managers this component reads through their instance slots: a scene
    // that holds this component without them is refused at load.
    std::vector<std::type_index> requiredManagers;
    // Operations level data may bind (button taps and the like), by name.
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(const std::string& field) const { return wobble::FindField(fields, field); }
    void* FieldAddress(const FieldInfo& field, Component& c) const { return field.address(self(c)); }
    const OperationInfo* FindOperation(const std::string& op) const {
        for (const OperationInfo& o : operations) {
            if (o.name == op) return &o;
        }
        return nullptr;
    }
};

template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentTypeInfo& info) : info_(info) {}

    template <class M, class Owner>
    ComponentTypeBuilder& Field(const char* name, M Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>, "field must belong to the component");
        info_.fields.push_back(
            {name, &FieldTypeOf<M>(), [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); }});
        return *this;
    }
    // A manager (single-instance component) the scene must hold alongside this one.
    template <class M>
    ComponentTypeBuilder& Requires() {
        info_.requiredManagers.push_back(typeid(M));
        return *this;
    }
    // A public operation that level data may bind, by name. What it returns
    // (a tween handle, say) is dropped when level data calls it.
    template <class Owner, class R, class... Args>
    ComponentTypeBuilder& Operation(const char* name, R (Owner::*op)(Args...)) {
        static_assert(std::is_base_of_v<Owner, T>, "operation must belong to the component");
        OperationInfo info;
        info.name = name;
        info.params = {&FieldTypeOf<std::decay_t<Args>>()...};
        info.call = [op](Component& c, [[maybe_unused]] void* const* args) {
            Call(static_cast<T&>(c), op, args, std::index_sequence_for<Args...>{});
        };
        info_.operations.push_back(std::move(info));
        return *this;
    }

private:
    template <class Owner, class R, class... Args, std::size_t... I>
    static void Call(T& c, R (Owner::*op)(Args...), [[maybe_unused]] void* const* args, std::index_sequence<I...>) {
        (c.*op)(*static_cast<std::decay_t<Args>*>(args[I])...);
    }

    ComponentTypeInfo& info_;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    template <class T>
    bool Add(const char* name, void (*describe)(ComponentTypeBuilder<T>&)) {
        auto info = std::make_unique<ComponentTypeInfo>();
        info->name = name;
        info->type = typeid(T);
        info->create = [] { return std::unique_ptr<Component>(new T()); };
        info->clone = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
        info->self = [](Component& c) -> void* { return static_cast<T*>(&c); };
        // Every component's own switch, authored like any field.
        info->fields.push_back({"enabled", &FieldTypeOf<bool>(), [](void* owner) -> void* {
                                    return &static_cast<Component*>(static_cast<T*>(owner))->enabled;
                                }});
        ComponentTypeBuilder<T> b(*info);
        describe(b);
        // The first type registered under a name or a C++ type is the one found.
        byName_.emplace(info->name, info.get());
        byType_.emplace(info->type, info.get());
        types_.push_back(std::move(info));
        return true;
    }

    const ComponentTypeInfo* Find(const std::string& name) const;
    const ComponentTypeInfo* Find(std::type_index type) const;
    const std::vector<std::unique_ptr<ComponentTypeInfo>>& types() const { return types_; }

    // Copies a component onto target through its registered type; null for an unregistered one.
    Component* Clone(const Component& source, GameObject& target) const;
    // "Type.Operation, ..." for every operation the object's components offer, or "none".
    std::string OperationsOn(const GameObject& object) const;

private:
    std::vector<std::unique_ptr<ComponentTypeInfo>> types_;
    // Looked up for every component of every scene checked or loaded.
    std::unordered_map<std::string, const ComponentTypeInfo*> byName_;
    std::unordered_map<std::type_index, const ComponentTypeInfo*> byType_;
};

}  // namespace wobble

#define WOBBLE_COMPONENT(T)                                                                                  \
    static void WobbleDescribe_##T(::wobble::ComponentTypeBuilder<T>& t);                                    \
    [[maybe_unused]] static const bool wobbleRegistered_##T =                                                \
        ::wobble::ComponentRegistry::Instance().Add<T>(#T, &WobbleDescribe_##T);                             \
    static void WobbleDescribe_##T([[maybe_unused]] ::wobble::ComponentTypeBuilder<T>& t)
