// The kinds of authored values and their type descriptors: one FieldType per
// C++ field type, reached through FieldTraits<T>::Type() (field_traits.h). A
// descriptor says what a value is and how to read and change it in place, so
// the loader (JSON, in scene_io/) and the editor's inspector share one table.
//
//   FieldKind::Bool / Int / Float / String / Vec2 / Vec3 / Quat / Color / Curve
//       the value pointer is a bool*, int*, float*, std::string*, Vec2*, Vec3*,
//       Quat*, Rgba*, ResponseCurve*: read and write it directly (FieldAs<T>).
//   Enum       EnumType: names and values; get / set the value as an int
//   ObjectRef, ComponentRef
//              RefType: the referenced object; set from an object (a component
//              reference takes that object's first component of its type)
//   Asset      AssetType: a shared asset (mesh, material, texture, picture) known by name
//   Record     RecordType: a plain struct with its own field list
//   Array      ArrayType: a std::vector of one element type; size, resize, element
//   Binding    BindingType: a call bound to an operation of an object's component
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace wobble {

class GameObject;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Quat,   // authored and shown as Euler angles in degrees
    Color,
    Curve,  // a ResponseCurve
    Enum,
    ObjectRef,
    ComponentRef,
    Asset,
    Record,
    Array,
    Binding,
};

const char* FieldKindName(FieldKind kind);

struct FieldType {
    FieldType(FieldKind k, std::type_index cpp, const char* what) : kind(k), cppType(cpp), label(what) {}
    FieldKind kind;
    std::type_index cppType;  // the C++ type of the value
    const char* label;        // what a value is, for messages: "a whole number", "a mesh"
};

// One authored field of a component or record: its name, its type, and where
// it lives in its owner. `address` takes the owner as a pointer to its own
// type (ComponentTypeInfo::Self turns a Component& into one).
struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    std::function<void*(void* owner)> address;
};
using FieldList = std::vector<FieldInfo>;

const FieldInfo* FindField(const FieldList& fields, const std::string& name);

// The value of type T at `value` when `type` describes T, else null.
template <class T>
T* FieldAs(const FieldType& type, void* value) {
    return type.cppType == std::type_index(typeid(T)) ? static_cast<T*>(value) : nullptr;
}
template <class T>
const T* FieldAs(const FieldType& type, const void* value) {
    return type.cppType == std::type_index(typeid(T)) ? static_cast<const T*>(value) : nullptr;
}

struct EnumName {
    std::string name;
    int value = 0;
};

struct EnumType : FieldType {
    using FieldType::FieldType;
    const std::vector<EnumName>* names = nullptr;
    int (*get)(const void* value) = nullptr;
    void (*set)(void* value, int v) = nullptr;

    const EnumName* FindName(const std::string& name) const;
    const EnumName* FindValue(int v) const;
    // "A, B, C", for messages.
    std::string AllNames() const;
};

struct RecordTable {
    bool registered = false;
    FieldList fields;
};

struct RecordType : FieldType {
    using FieldType::FieldType;
    const RecordTable* table = nullptr;
};

struct ArrayType : FieldType {
    using FieldType::FieldType;
    const FieldType* element = nullptr;
    std::size_t (*size)(const void* array) = nullptr;
    void (*resize)(void* array, std::size_t n) = nullptr;
    // The element's address; a const array may be passed when only reading.
    void* (*at)(void* array, std::size_t i) = nullptr;
};

struct RefType : FieldType {
    using FieldType::FieldType;
    std::type_index target = typeid(void);  // GameObject, or the component type
    // The referenced object (a component reference gives its component's object), or null.
    GameObject* (*object)(const void* value) = nullptr;
    // Null clears; false when a component reference finds no component of its type there.
    bool (*set)(void* value, GameObject* target) = nullptr;
};

struct AssetType : FieldType {
    using FieldType::FieldType;
    const char* assetKind = "";  // "mesh", "material", "texture", "picture"
    // The asset's name, "" for none.
    std::string (*name)(const void* value) = nullptr;
    // "" clears; false (with why) when no asset of that name can be had.
    bool (*setByName)(void* value, const std::string& name, std::string& why) = nullptr;
    // Readies the named asset for use (a sound decoded) when a scene that names
    // it is loaded to be played, so that using it later does no such work; not
    // called while a file is only checked. Null: nothing to ready.
    void (*prepare)(const void* value) = nullptr;
};

struct BindingType : FieldType {
    using FieldType::FieldType;
    GameObject* (*target)(const void* value) = nullptr;
    std::string (*operation)(const void* value) = nullptr;
    // Binds to the first component of target offering the operation; false when none does.
    bool (*bind)(void* value, GameObject& target, const std::string& operation) = nullptr;
    void (*clear)(void* value) = nullptr;
    // Arguments, for bindings that carry them (null hooks: none). Once bound:
    // how many the operation takes, each one's type, and where its value lives
    // (null for a kind that cannot be given as an argument).
    std::size_t (*argumentCount)(const void* value) = nullptr;
    const FieldType* (*argumentType)(const void* value, std::size_t i) = nullptr;
    void* (*argument)(void* value, std::size_t i) = nullptr;
};

}  // namespace wobble
