/*
 * Turns field kinds into words and searches field and enumeration tables from front to back, so
 * the first of two equal entries wins. A found entry is returned as a pointer into the searched
 * vector and is good only until that vector changes; null means no match.
 */
#include "engine/core/fields/field_type.h"

namespace wobble {

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::String: return "string";
        case FieldKind::Vec2: return "vec2";
        case FieldKind::Vec3: return "vec3";
        case FieldKind::Quat: return "rotation";
        case FieldKind::Color: return "colour";
        case FieldKind::Curve: return "curve";
        case FieldKind::Enum: return "enum";
        case FieldKind::ObjectRef: return "object reference";
        case FieldKind::ComponentRef: return "component reference";
        case FieldKind::Asset: return "asset";
        case FieldKind::Record: return "record";
        case FieldKind::Array: return "array";
        case FieldKind::Binding: return "binding";
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets
    // compilers warn when a new kind lacks a name.
    return "?";
}

const FieldInfo* FindField(const FieldList& fields, const std::string& name) {
    for (const FieldInfo& f : fields) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

const EnumName* EnumType::FindName(const std::string& name) const {
    for (const EnumName& n : *names) {
        if (n.name == name) return &n;
    }
    return nullptr;
}

// Two names may share a value: with {"A", 0} and {"B", 0}, this gives A for 0, while FindName
// accepts both.
const EnumName* EnumType::FindValue(int v) const {
    for (const EnumName& n : *names) {
        if (n.value == v) return &n;
    }
    return nullptr;
}

std::string EnumType::AllNames() const {
    std::string all;
    for (const EnumName& n : *names) all += (all.empty() ? "" : ", ") + n.name;
    return all;
}

}  // namespace wobble
