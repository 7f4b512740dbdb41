// The component registry: every component type that level data may name
// registers once, with its authored fields (name and member; the default is
// whatever a default-constructed component holds). The same table creates,
// reads and clones components for the loader, the editor and Instantiate.
//
//   WOBBLE_COMPONENT(GameStarter) {}
//   WOBBLE_COMPONENT(JoystickManager) { t.Field("stickRange", &JoystickManager::stickRange); }
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/scene_io/field_traits.h"

namespace wobble {

struct ComponentTypeInfo {
    struct FieldEntry {
        std::string name;
        std::function<bool(const Json&, Component&, LoadContext&, const std::string&)> read;
    };
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldEntry> fields;
    // Managers this component reads through their instance slots: a scene
    // that holds this component without them is refused at load.
    std::vector<std::type_index> requiredManagers;
    // Bindable operations (button taps and the like) by name.
    std::vector<std::pair<std::string, std::function<void(Component&)>>> operations;

    const std::function<void(Component&)>* FindOperation(const std::string& op) const {
        for (const auto& [n, f] : operations) {
            if (n == op) return &f;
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
        info_.fields.push_back({name, [member](const Json& j, Component& c, LoadContext& ctx, const std::string& path) {
                                    return ReadField(j, static_cast<T&>(c).*member, ctx, path);
                                }});
        return *this;
    }
    // A manager (single-instance component) the scene must hold alongside this one.
    template <class M>
    ComponentTypeBuilder& Requires() {
        info_.requiredManagers.push_back(typeid(M));
        return *this;
    }
    // A public operation that level data may bind to a tap, by name.
    template <class Owner>
    ComponentTypeBuilder& Operation(const char* name, void (Owner::*op)()) {
        info_.operations.push_back({name, [op](Component& c) { (static_cast<T&>(c).*op)(); }});
        return *this;
    }

private:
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
        ComponentTypeBuilder<T> b(*info);
        describe(b);
        types_.push_back(std::move(info));
        return true;
    }

    const ComponentTypeInfo* Find(const std::string& name) const;
    const ComponentTypeInfo* Find(std::type_index type) const;
    const std::vector<std::unique_ptr<ComponentTypeInfo>>& types() const { return types_; }

    // Copies a component onto target through its registered type; null for an unregistered one.
    Component* Clone(const Component& source, GameObject& target) const;

private:
    std::vector<std::unique_ptr<ComponentTypeInfo>> types_;
};

}  // namespace wobble

#define WOBBLE_COMPONENT(T)                                                                                  \
    static void WobbleDescribe_##T(::wobble::ComponentTypeBuilder<T>& t);                                    \
    [[maybe_unused]] static const bool wobbleRegistered_##T =                                                \
        ::wobble::ComponentRegistry::Instance().Add<T>(#T, &WobbleDescribe_##T);                             \
    static void WobbleDescribe_##T([[maybe_unused]] ::wobble::ComponentTypeBuilder<T>& t)
