// How one C++ field type is read from level JSON. Specialise FieldTraits<T>
// for a new kind (asset handles do this next to their type); records and
// enumerations register their own tables with WOBBLE_RECORD / WOBBLE_ENUM.
// Every reader is strict: a wrong kind is an error naming what was expected.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/scene_io/load_context.h"

namespace wobble {

using Json = nlohmann::json;

std::string JsonKindName(const Json& j);

// Declared without a body, so a field type with no specialisation fails to compile rather than at
// load. Enable exists for the partial specialisations below that pick types by a property: void_t
// finds records, enable_if_t finds enumerations.
template <class T, class Enable = void>
struct FieldTraits;

// --- records: plain structs with their own field tables. A record type says
// `using AuthoredRecord = void;` and registers its fields with WOBBLE_RECORD.
template <class T>
struct RecordFields {
    struct Entry {
        std::string name;
        std::function<bool(const Json&, T&, LoadContext&, const std::string&)> read;
    };
    // The table is a function-local static, built on the first call. Registration runs while
    // static objects are being initialised, in an order across files that C++ does not fix, so a
    // plain static member might not yet be constructed when the first Field call appends to it.
    static std::vector<Entry>& Get() {
        static std::vector<Entry> entries;
        return entries;
    }
    // Kept apart from the table because a record with no fields is still a valid one: an empty
    // Get() cannot tell it from a record never registered. WOBBLE_RECORD also tests it, so a
    // registration repeated for the same T does not append the fields twice.
    static bool& Registered() {
        static bool registered = false;
        return registered;
    }
};

// The type of out selects the FieldTraits at compile time, so tables, vectors and nested records
// recurse through this one name.
template <class T>
bool ReadField(const Json& j, T& out, LoadContext& ctx, const std::string& path) {
    return FieldTraits<T>::Read(j, out, ctx, path);
}

// Holds no state of its own: Field appends to the one table kept for T, so running the same
// description twice would list its fields twice.
template <class T>
class RecordBuilder {
public:
    template <class M>
    RecordBuilder& Field(const char* name, M T::*member) {
        RecordFields<T>::Get().push_back(
            {name, [member](const Json& j, T& obj, LoadContext& ctx, const std::string& path) {
                 return ReadField(j, obj.*member, ctx, path);
             }});
        return *this;
    }
};

// Reads a JSON object into a record or component through a field table:
// unknown keys are errors, missing keys keep the value already there.
template <class Table, class T>
bool ReadFieldsFromTable(const Json& j, T& obj, const Table& table, LoadContext& ctx, const std::string& path,
                         const char* skipKey = nullptr) {
    if (!j.is_object()) return ctx.Fail(path, "expected an object, got " + JsonKindName(j));
    // The loop runs over the JSON keys and not the table, which is what exposes a misspelt key; a
    // field left out of the JSON is simply not visited. Fields read before a failure keep their
    // new values.
    for (auto it = j.begin(); it != j.end(); ++it) {
        // skipKey lets one key belong to the caller: it is passed over without being an error,
        // even if the table has no such field.
        if (skipKey != nullptr && it.key() == skipKey) continue;
        bool known = false;
        for (const auto& entry : table) {
            if (entry.name == it.key()) {
                known = true;
                if (!entry.read(it.value(), obj, ctx, path + "/" + it.key())) return false;
                break;
            }
        }
        if (!known) return ctx.Fail(path + "/" + it.key(), "unknown field \"" + it.key() + "\"");
    }
    return true;
}

// Naming T::AuthoredRecord inside void_t removes this specialisation for types without it, instead
// of causing an error. The Registered test keeps an undescribed record from accepting {} as if it
// merely had no fields.
template <class T>
struct FieldTraits<T, std::void_t<typename T::AuthoredRecord>> {
    static bool Read(const Json& j, T& out, LoadContext& ctx, const std::string& path) {
        if (!RecordFields<T>::Registered()) return ctx.Fail(path, "this kind of value cannot be authored");
        return ReadFieldsFromTable(j, out, RecordFields<T>::Get(), ctx, path);
    }
};

// --- enumerations: by name or by number ---
template <class T>
struct EnumNames {
    // Pairs of name and value, in the order WOBBLE_ENUM lists them. That order is also the one
    // shown in error messages, and a search by number stops at the first match, so two names may
    // share a value.
    static std::vector<std::pair<std::string, int>>& Get() {
        static std::vector<std::pair<std::string, int>> names;
        return names;
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(const Json& j, T& out, LoadContext& ctx, const std::string& path) {
        const auto& names = EnumNames<T>::Get();
        std::string all;
        // Joins the names for the messages below: Regular and Tube become "Regular, Tube". The
        // separator goes in only once all is non-empty, so there is no leading comma.
        for (const auto& [n, v] : names) all += (all.empty() ? "" : ", ") + n;
        if (j.is_string()) {
            for (const auto& [n, v] : names) {
                if (n == j.get<std::string>()) {
                    out = static_cast<T>(v);
                    return true;
                }
            }
            return ctx.Fail(path, "expected one of " + all + ", got \"" + j.get<std::string>() + "\"");
        }
        if (j.is_number_integer()) {
            auto n = j.get<long long>();
            for (const auto& [name, v] : names) {
                if (v == n) {
                    out = static_cast<T>(v);
                    return true;
                }
            }
            return ctx.Fail(path, "expected one of " + all + ", got " + std::to_string(n));
        }
        return ctx.Fail(path, "expected one of " + all + ", got " + JsonKindName(j));
    }
};

// --- scalars ---
template <>
struct FieldTraits<bool> {
    static bool Read(const Json& j, bool& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_boolean()) return ctx.Fail(path, "expected true or false, got " + JsonKindName(j));
        out = j.get<bool>();
        return true;
    }
};

template <>
struct FieldTraits<int> {
    static bool Read(const Json& j, int& out, LoadContext& ctx, const std::string& path) {
        // is_number_integer holds for signed and unsigned JSON integers but not for floating-point
        // ones, so 3.0 is refused even though its value is whole.
        if (!j.is_number_integer()) return ctx.Fail(path, "expected a whole number, got " + JsonKindName(j));
        auto n = j.get<long long>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
            return ctx.Fail(path, "expected a whole number in 32-bit range, got " + std::to_string(n));
        }
        out = static_cast<int>(n);
        return true;
    }
};

inline bool ReadFiniteFloat(const Json& j, float& out, LoadContext& ctx, const std::string& path) {
    if (!j.is_number()) return ctx.Fail(path, "expected a number, got " + JsonKindName(j));
    double d = j.get<double>();
    // The test is made on the double, before narrowing: 1e39 is finite as a double but lies above
    // the largest float, about 3.4e38, and converting it would be undefined behaviour. fabs
    // applies the same limit to negative numbers.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        return ctx.Fail(path, "expected a finite number");
    }
    out = static_cast<float>(d);
    return true;
}

template <>
struct FieldTraits<float> {
    static bool Read(const Json& j, float& out, LoadContext& ctx, const std::string& path) {
        return ReadFiniteFloat(j, out, ctx, path);
    }
};

template <>
struct FieldTraits<std::string> {
    static bool Read(const Json& j, std::string& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_string()) return ctx.Fail(path, "expected a string, got " + JsonKindName(j));
        out = j.get<std::string>();
        return true;
    }
};

// Fills out[0] to out[n - 1], so the caller must supply room for n floats. A failure part way
// leaves the earlier elements written, which is why the vector and rotation readers pass a local
// array.
inline bool ReadFloatArray(const Json& j, float* out, int n, const char* what, LoadContext& ctx, const std::string& path) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        return ctx.Fail(path, std::string("expected ") + what + ", got " + JsonKindName(j));
    }
    for (int i = 0; i < n; ++i) {
        if (!ReadFiniteFloat(j[static_cast<std::size_t>(i)], out[i], ctx, path + "/" + std::to_string(i))) return false;
    }
    return true;
}

template <>
struct FieldTraits<Vec2> {
    static bool Read(const Json& j, Vec2& out, LoadContext& ctx, const std::string& path) {
        float v[2];
        // v is copied to out only after both numbers pass, so a bad [1, "x"] leaves the previous
        // vector whole.
        if (!ReadFloatArray(j, v, 2, "an array of 2 numbers [x, y]", ctx, path)) return false;
        out = {v[0], v[1]};
        return true;
    }
};

template <>
struct FieldTraits<Vec3> {
    static bool Read(const Json& j, Vec3& out, LoadContext& ctx, const std::string& path) {
        float v[3];
        if (!ReadFloatArray(j, v, 3, "an array of 3 numbers [x, y, z]", ctx, path)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
};

// Rotations are authored as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
    static bool Read(const Json& j, Quat& out, LoadContext& ctx, const std::string& path) {
        float v[3];
        if (!ReadFloatArray(j, v, 3, "Euler angles [x, y, z] in degrees", ctx, path)) return false;
        out = Quat::Euler(v[0], v[1], v[2]);
        return true;
    }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Rgba> {
    static bool Read(const Json& j, Rgba& out, LoadContext& ctx, const std::string& path);
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_array()) return ctx.Fail(path, "expected an array, got " + JsonKindName(j));
        // Clearing first drops the old elements, so resize builds each one afresh and a record
        // element starts from its defaults, not from old values. The full size is set before any
        // element is read, because Ref elements hand out their own address for later and a growing
        // vector would move them.
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!ReadField(j[i], out[i], ctx, path + "/" + std::to_string(i))) return false;
        }
        return true;
    }
};

// --- references: "@id" names an object; a component-typed field takes that
// object's first component of the type. null leaves the reference empty.
template <class T>
struct FieldTraits<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& out, LoadContext& ctx, const std::string& path) {
        // Emptied before any check, so null, a malformed value and a reference still waiting to be
        // resolved leave no former target behind.
        out.reset();
        if (j.is_null()) return true;
        // A lone "@" has no id after it and is refused; "@a" is the shortest accepted text.
        if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '@') {
            return ctx.Fail(path, "expected a reference \"@id\" or null, got " + JsonKindName(j));
        }
        std::string id = j.get<std::string>().substr(1);
        // The callback writes through this address, so the field must neither move nor be
        // destroyed before it runs. id and path are copied into the lambda and do not depend on
        // this call's variables.
        Ref<T>* slot = &out;
        ctx.DeferReference(id, path, [slot, id, path](GameObject* target, LoadContext& c) {
            // if constexpr drops the other branch at compile time, so GetComponent is not
            // instantiated with GameObject, which is stored directly.
            if constexpr (std::is_same_v<T, GameObject>) {
                *slot = Ref<GameObject>(target);
                return true;
            } else {
                T* comp = target->GetComponent<T>();
                if (comp == nullptr) {
                    return c.Fail(path, "object \"@" + id + "\" has no component of the referenced type");
                }
                *slot = Ref<T>(comp);
                return true;
            }
        });
        return true;
    }
};

}  // namespace wobble

// Registers the authored fields of a plain record type:
//   WOBBLE_RECORD(TubeMovementParams) { r.Field("inputCoeff", &TubeMovementParams::inputCoeff); }
#define WOBBLE_RECORD(T)                                                                                \
    static void WobbleDescribeRecord_##T(::wobble::RecordBuilder<T>& r);                                \
    [[maybe_unused]] static const bool wobbleRecordRegistered_##T = [] {                                                 \
        if (!::wobble::RecordFields<T>::Registered()) {                                                 \
            ::wobble::RecordFields<T>::Registered() = true;                                             \
            ::wobble::RecordBuilder<T> builder;                                                         \
            WobbleDescribeRecord_##T(builder);                                                          \
        }                                                                                               \
        return true;                                                                                    \
    }();                                                                                                \
    static void WobbleDescribeRecord_##T([[maybe_unused]] ::wobble::RecordBuilder<T>& r)

// Registers the names of an enumeration: WOBBLE_ENUM(ControlType, {"Regular", 0}, {"Tube", 1})
#define WOBBLE_ENUM(T, ...)                                                                             \
    [[maybe_unused]] static const bool wobbleEnumRegistered_##T = [] {                                                   \
        auto& names = ::wobble::EnumNames<T>::Get();                                                    \
        if (names.empty()) names = {__VA_ARGS__};                                                       \
        return true;                                                                                    \
    }()
