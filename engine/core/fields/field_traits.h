// FieldTraits<T>::Type(): the descriptor of every C++ type a field may have.
// The ground kinds are here (scalars, vectors, colours, curves, enumerations,
// records, arrays, references); a service adds its own (an asset handle) by
// specialising FieldTraits next to its type. Records and enumerations give
// their names once:
//   WOBBLE_RECORD(TubeMovementParams) { r.Field("inputCoeff", &TubeMovementParams::inputCoeff); }
//   WOBBLE_ENUM(ControlType, {"Regular", 0}, {"Tube", 1})
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/fields/field_type.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/quat.h"
#include "engine/math/response_curve.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace wobble {

// Left undefined on purpose of the design: a field whose type has no matching specialisation fails
// to compile where it is registered, not when a scene loads. Enable gives specialisations a place
// for a condition, so one of them can cover a whole family of types, such as enumerations.
template <class T, class Enable = void>
struct FieldTraits;  // no descriptor: this type cannot be a field

// The specialisations below return a function-local static, so the address is the same on each
// call and stays good until the program's statics are destroyed. FieldInfo and ArrayType rely on
// that when they store it as a bare pointer.
template <class T>
const FieldType& FieldTypeOf() {
    return FieldTraits<T>::Type();
}

// --- plain kinds: the value is read and written as itself ---
#define WOBBLE_PLAIN_FIELD(CppType, Kind, Text)                  \
    template <>                                                  \
    struct FieldTraits<CppType> {                                \
        static const FieldType& Type() {                         \
            static const FieldType type(Kind, typeid(CppType), Text); \
            return type;                                         \
        }                                                        \
    }

WOBBLE_PLAIN_FIELD(bool, FieldKind::Bool, "true or false");
WOBBLE_PLAIN_FIELD(int, FieldKind::Int, "a whole number");
WOBBLE_PLAIN_FIELD(float, FieldKind::Float, "a number");
WOBBLE_PLAIN_FIELD(std::string, FieldKind::String, "a string");
WOBBLE_PLAIN_FIELD(Vec2, FieldKind::Vec2, "an array of 2 numbers [x, y]");
WOBBLE_PLAIN_FIELD(Vec3, FieldKind::Vec3, "an array of 3 numbers [x, y, z]");
// The label tells what is authored, while the value pointer still leads to a Quat. Code that reads
// or writes it converts to and from degrees itself.
WOBBLE_PLAIN_FIELD(Quat, FieldKind::Quat, "Euler angles [x, y, z] in degrees");
WOBBLE_PLAIN_FIELD(Rgba, FieldKind::Color, "a colour");
WOBBLE_PLAIN_FIELD(ResponseCurve, FieldKind::Curve, "a response curve");

#undef WOBBLE_PLAIN_FIELD

// --- records: plain structs with their own field tables. A record type says
// `using AuthoredRecord = void;` and registers its fields with WOBBLE_RECORD.
template <class T>
struct RecordFields {
    // A function-local static is built on first use, so registrations that run during static
    // initialisation can reach it whichever source file is initialised first.
    static RecordTable& Get() {
        static RecordTable table;
        return table;
    }
};

template <class T>
class RecordBuilder {
public:
    template <class M>
    RecordBuilder& Field(const char* name, M T::*member) {
        // The lambda keeps the member pointer and applies it to whichever owner is passed later,
        // so one entry serves all instances of T. The owner must really be a T*, because the cast
        // from void* cannot check it.
        RecordFields<T>::Get().fields.push_back(
            {name, &FieldTypeOf<M>(), [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); }});
        return *this;
    }
};

// Chosen only when T has a nested AuthoredRecord type. Without the alias, std::void_t fails
// quietly and a plain struct falls back to the undefined primary template.
template <class T>
struct FieldTraits<T, std::void_t<typename T::AuthoredRecord>> {
    static const FieldType& Type() {
        static const RecordType type = [] {
            RecordType t(FieldKind::Record, typeid(T), "an object of fields");
            // The table's address is stored, not a copy of its fields, because this descriptor may
            // be built before the record's own registration has run. An outer record registered
            // first sees an empty table here, and the fields added later appear through the same
            // pointer. The fields are not walked either, so a record holding an array of itself
            // does not re-enter this initialiser.
            t.table = &RecordFields<T>::Get();
            return t;
        }();
        return type;
    }
};

// --- enumerations: authored by name ---
template <class T>
struct EnumNames {
    // One list per enumeration, shared across source files. When WOBBLE_ENUM sits in a header, the
    // first initialiser to run fills the list and the later ones find it non-empty and leave it
    // alone.
    static std::vector<EnumName>& Get() {
        static std::vector<EnumName> names;
        return names;
    }
};

// Matches scoped and unscoped enumerations alike, registered or not. One without WOBBLE_ENUM still
// compiles as a field, but its name list is empty, so no lookup by name succeeds.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static const FieldType& Type() {
        static const EnumType type = [] {
            EnumType t(FieldKind::Enum, typeid(T), "one of the names");
            t.names = &EnumNames<T>::Get();
            t.get = [](const void* v) { return static_cast<int>(*static_cast<const T*>(v)); };
            // The number is stored without a look at the names: with only 0 and 1 registered,
            // set(v, 7) stores 7. A caller that wants a named value goes through FindName or
            // FindValue first.
            t.set = [](void* v, int n) { *static_cast<T*>(v) = static_cast<T>(n); };
            return t;
        }();
        return type;
    }
};

// --- arrays ---
template <class T>
struct FieldTraits<std::vector<T>> {
    // std::vector<bool> packs its elements into bits and its operator[] returns a proxy, so the
    // `at` hook would have no bool to point to.
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no addressable elements");
    static const FieldType& Type() {
        static const ArrayType type = [] {
            ArrayType t(FieldKind::Array, typeid(std::vector<T>), "an array");
            // Descriptors nest by recursion: a std::vector<std::vector<int>> gives an Array whose
            // element is an Array whose element is an Int.
            t.element = &FieldTypeOf<T>();
            t.size = [](const void* a) { return static_cast<const std::vector<T>*>(a)->size(); };
            // Growing adds value-initialised elements and may move the storage, so addresses taken
            // from `at` earlier must be fetched again. Shrinking destroys the tail.
            t.resize = [](void* a, std::size_t n) { static_cast<std::vector<T>*>(a)->resize(n); };
            // There is no range check, so i must be below size(a).
            t.at = [](void* a, std::size_t i) -> void* { return &(*static_cast<std::vector<T>*>(a))[i]; };
            return t;
        }();
        return type;
    }
};

// --- references to objects and components ---
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>>> {
    static const FieldType& Type() {
        static const RefType type = [] {
            // Being a compile-time constant, it can be used in the lambdas below without a
            // capture. They must stay captureless to convert to the plain function pointers
            // RefType holds.
            constexpr bool kObject = std::is_same_v<T, GameObject>;
            RefType t(kObject ? FieldKind::ObjectRef : FieldKind::ComponentRef, typeid(Ref<T>),
                      kObject ? "a reference \"@id\" or null" : "a reference \"@id\" to an object with the component, or null");
            t.target = typeid(T);
            t.object = [](const void* v) -> GameObject* {
                T* p = static_cast<const Ref<T>*>(v)->get();
                if constexpr (kObject) {
                    return p;
                } else {
                    // A component reference is reported as the object that carries the component,
                    // so both kinds of reference can be handled in terms of objects.
                    return p != nullptr ? &p->gameObject() : nullptr;
                }
            };
            t.set = [](void* v, GameObject* target) {
                auto& ref = *static_cast<Ref<T>*>(v);
                if (target == nullptr) {
                    ref.reset();
                    return true;
                }
                if constexpr (kObject) {
                    ref = Ref<GameObject>(target);
                    return true;
                } else {
                    // Takes the first live match in attachment order, so with two components of
                    // type T on the target the second cannot be reached this way. The reference is
                    // assigned before the result is known, so a failed set does not keep the
                    // previous target.
                    T* c = target->GetComponent<T>();
                    ref = Ref<T>(c);
                    return c != nullptr;
                }
            };
            return t;
        }();
        return type;
    }
};

}  // namespace wobble

// Registers the authored fields of a plain record type:
//   WOBBLE_RECORD(TubeMovementParams) { r.Field("inputCoeff", &TubeMovementParams::inputCoeff); }
#define WOBBLE_RECORD(T)                                                                 \
    static void WobbleDescribeRecord_##T(::wobble::RecordBuilder<T>& r);                 \
    [[maybe_unused]] static const bool wobbleRecordRegistered_##T = [] {                 \
        ::wobble::RecordTable& table = ::wobble::RecordFields<T>::Get();                 \
        if (!table.registered) {                                                         \
            table.registered = true;                                                     \
            ::wobble::RecordBuilder<T> builder;                                          \
            WobbleDescribeRecord_##T(builder);                                           \
        }                                                                                \
        return true;                                                                     \
    }();                                                                                 \
    static void WobbleDescribeRecord_##T([[maybe_unused]] ::wobble::RecordBuilder<T>& r)

// Registers the names of an enumeration: WOBBLE_ENUM(ControlType, {"Regular", 0}, {"Tube", 1})
#define WOBBLE_ENUM(T, ...)                                        \
    [[maybe_unused]] static const bool wobbleEnumRegistered_##T = [] { \
        auto& names = ::wobble::EnumNames<T>::Get();               \
        if (names.empty()) names = {__VA_ARGS__};                  \
        return true;                                               \
    }()
