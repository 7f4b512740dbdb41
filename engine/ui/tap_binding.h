// TapBinding: a call bound in the level data by naming an object and one of
// the public operations its components register (`t.Operation(...)`): what a
// button's tap calls, and what a level element's event calls. An operation
// that takes arguments gets them from the binding, checked against the
// operation's parameters when the scene loads:
//   "onTap": [{"target": "@canvasManager", "operation": "OnTapContinue"}]
//   "onOpened": [{"target": "@beam", "operation": "TriggerPulse", "args": [4, 0.08]}]
// An object without a component offering that operation, or arguments that
// do not fit it, is a load error. Arguments may be true/false, whole numbers,
// numbers, strings, [x, y], [x, y, z] and colours.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/ref.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace wobble {

// One argument's value, kept as the kind its parameter asks for.
struct BindingArgument {
    const FieldType* type = nullptr;
    bool b = false;
    int i = 0;
    float f = 0.0f;
    std::string s;
    Vec2 v2{};
    Vec3 v3{};
    Rgba c{};

    // Where the value of its kind lives; null for a kind no argument may have.
    void* address();
};

struct TapBinding {
    static constexpr std::size_t kMaxArguments = 8;

    Ref<Component> target;
    std::string operation;
    // Points into the component registry's table, which lives for the program.
    const OperationInfo* call = nullptr;
    // One per parameter of the bound operation.
    std::vector<BindingArgument> args;

    // Binds to the first component of `object` that offers `op`, ready for its
    // arguments (at their kinds' defaults until set); false when none does.
    bool Bind(GameObject& object, const std::string& op);
    // Calls the operation with the arguments, if its component is still alive.
    void Invoke() const;
};

// Calls every binding of a list in order (the level events of an element).
void InvokeAll(const std::vector<TapBinding>& bindings);

template <>
struct FieldTraits<TapBinding> {
    static const FieldType& Type();
};

}  // namespace wobble
