// TapBinding: what a button tap calls, bound in the level data by naming an
// object and one of the public operations its components register
// (`t.Operation("OnTapContinue", ...)`):
//   "onTap": [{"target": "@canvasManager", "operation": "OnTapContinue"}]
// The loader resolves the binding when the scene loads; an object without a
// component offering that operation is a load error.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/ref.h"

namespace wobble {

struct TapBinding {
    Ref<Component> target;
    std::string operation;
    // Points into the component registry's table, which lives for the program.
    const OperationInfo* call = nullptr;

    // Binds to the first component of `object` that offers `op`; false when none does.
    bool Bind(GameObject& object, const std::string& op);
    // Calls the operation if its component is still alive.
    void Invoke() const;
};

template <>
struct FieldTraits<TapBinding> {
    static const FieldType& Type();
};

}  // namespace wobble
