/*
 * Turns parsed level JSON into typed values in memory and back again, driven by field type
 * descriptors. ReadJsonValue and WriteJsonValue switch on the type's kind and recurse through
 * records, arrays and binding arguments, the reader carrying a JSON pointer path so that an error
 * names its spot. Reading stops at the first failure, which goes to the LoadContext and comes back
 * as false. References and bindings are only checked for shape at first; callbacks given to the
 * context finish them once the target object is known, so the memory being filled must stay where
 * it is until those have run.
 */
#include "engine/scene_io/json_fields.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/fields/component_registry.h"

namespace wobble {

// The 60 counts bytes, not characters. A 75-byte string comes out as its first 60 bytes followed
// by ... inside the quotes, then (75 bytes) after them, so a huge value in a level cannot flood an
// error message.
std::string Quoted(const std::string& s) {
    constexpr std::size_t kShown = 60;
    // Replacing what is not UTF-8 (a cut may fall inside a character) keeps this from throwing.
    if (s.size() <= kShown) return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string q = Json(s.substr(0, kShown)).dump(-1, ' ', false, Json::error_handler_t::replace);
    q.insert(q.size() - 1, "...");
    return q + " (" + std::to_string(s.size()) + " bytes)";
}

std::string JsonKindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "the number " + j.dump();
        case Json::value_t::string: return "the string " + Quoted(j.get<std::string>());
        case Json::value_t::array: return "an array of " + std::to_string(j.size());
        case Json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

// Works one character at a time, so the '~' it writes for a '/' is not escaped a second time:
// a/b~c becomes a~1b~0c. Unescape in json_text.cpp is the inverse.
std::string EscapePointerStep(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string JsonPath(const std::string& path, const std::string& key) {
    constexpr std::size_t kLongest = 100;
    return path + "/" + EscapePointerStep(key.size() > kLongest ? key.substr(0, kLongest) + "..." : key);
}

// The range is tested on the double, before narrowing: 1e39 is finite as a double but too big for
// a float, and converting it would be undefined behaviour. On failure out keeps what it had.
bool ReadFiniteFloat(const Json& j, float& out, LoadContext& ctx, const std::string& path) {
    if (!j.is_number()) return ctx.Fail(path, "expected a number, got " + JsonKindName(j));
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        return ctx.Fail(path, "expected a finite number within float range (about 3.4e38), got " + JsonKindName(j));
    }
    out = static_cast<float>(d);
    return true;
}

// Elements are written to out as they pass, so a bad element at index 1 leaves out[0] already
// changed. The callers in json_fields.cpp pass a local array and copy it over only on success,
// which keeps the real value whole. The length must match exactly; n is not a maximum.
bool ReadFloatArray(const Json& j, float* out, int n, const char* what, LoadContext& ctx, const std::string& path) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        return ctx.Fail(path, std::string("expected ") + what + ", got " + JsonKindName(j));
    }
    for (int i = 0; i < n; ++i) {
        if (!ReadFiniteFloat(j[static_cast<std::size_t>(i)], out[i], ctx, path + "/" + std::to_string(i))) return false;
    }
    return true;
}

bool ReadJsonFields(const Json& j, void* owner, const FieldList& fields, LoadContext& ctx, const std::string& path) {
    if (!j.is_object()) return ctx.Fail(path, "expected an object, got " + JsonKindName(j));
    // The walk goes over the keys present in the JSON, not over the field list, which is why an
    // absent field keeps its value. The library's default object type holds its keys sorted, so
    // fields are read, and the first error is found, in key order rather than file order. Fields
    // read before a failure stay changed.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = FindField(fields, it.key());
        if (f == nullptr) return ctx.Fail(JsonPath(path, it.key()), "unknown field " + Quoted(it.key()));
        if (!ReadJsonValue(it.value(), *f->type, f->address(owner), ctx, JsonPath(path, it.key()))) return false;
    }
    return true;
}

namespace {

// j as an int when it is a whole number that fits. Unsigned JSON numbers
// are compared as unsigned: a signed read would wrap them.
bool AsInt(const Json& j, int& out) {
    // A number written as 3.0 or 1e2 is stored as a floating-point value and does not pass this
    // test, although it is whole.
    if (!j.is_number_integer()) return false;
    // Read as signed, 18446744073709551615 would turn into -1 and pass the range test; compared as
    // unsigned it is refused, as is 3000000000, which exceeds 2147483647.
    bool inRange = j.is_number_unsigned() ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                          : j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                j.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!inRange) return false;
    out = static_cast<int>(j.get<std::int64_t>());
    return true;
}

bool ReadInt(const Json& j, int& out, LoadContext& ctx, const std::string& path) {
    if (!j.is_number_integer()) return ctx.Fail(path, "expected a whole number, got " + JsonKindName(j));
    if (!AsInt(j, out)) return ctx.Fail(path, "expected a whole number from -2147483648 to 2147483647, got " + JsonKindName(j));
    return true;
}

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
bool ReadColor(const Json& j, Rgba& out, LoadContext& ctx, const std::string& path) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {0, 0, 0, 1};
            // i is 0, 2, 4 and, for the longer form, 6; the digits sit at i + 1 and i + 2 because
            // of the leading '#', and i / 2 is the channel. #ff8000 gives 1, then 128 / 255 or
            // about 0.502, then 0, with alpha left at 1.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hex(s[i + 1]);
                int lo = hex(s[i + 2]);
                if (hi < 0 || lo < 0) return ctx.Fail(path, "expected a colour \"#rrggbb\", got " + Quoted(s));
                ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            out = {ch[0], ch[1], ch[2], ch[3]};
            return true;
        }
        return ctx.Fail(path, "expected a colour \"#rrggbb\" or [r, g, b, a], got " + Quoted(s));
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!ReadFiniteFloat(j[i], v[i], ctx, path + "/" + std::to_string(i))) return false;
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    return ctx.Fail(path, "expected a colour [r, g, b, a] or \"#rrggbb\", got " + JsonKindName(j));
}

// Curves: {"linear": [[t, v], ...]} (straight segments) or
// {"keys": [[t, v, inTangent, outTangent], ...]} (cubic Hermite); times rise strictly.
bool ReadCurve(const Json& j, ResponseCurve& out, LoadContext& ctx, const std::string& path) {
    const char* kExpected = "expected {\"linear\": [[t, v], ...]} or {\"keys\": [[t, v, inTangent, outTangent], ...]}";
    if (!j.is_object() || j.size() != 1 || (!j.contains("linear") && !j.contains("keys"))) {
        return ctx.Fail(path, std::string(kExpected) + ", got " + JsonKindName(j));
    }
    bool linear = j.contains("linear");
    const Json& list = linear ? j["linear"] : j["keys"];
    std::string lp = path + (linear ? "/linear" : "/keys");
    if (!list.is_array() || list.empty()) return ctx.Fail(lp, "expected a non-empty array of keys");
    if (list.size() > 256) return ctx.Fail(lp, "expected at most 256 keys");
    const int n = linear ? 2 : 4;
    std::vector<CurveKey> keys;
    keys.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string kp = lp + "/" + std::to_string(i);
        float v[4] = {0, 0, 0, 0};
        if (!ReadFloatArray(list[i], v, n, linear ? "a point [t, v]" : "a key [t, v, inTangent, outTangent]", ctx, kp)) {
            return false;
        }
        // Two keys with the same time would make a segment of zero length, so equality fails as
        // well: times 0, 0.5, 0.5 are refused at index 2. The first key has nothing before it to
        // compare with.
        if (!keys.empty() && !(v[0] > keys.back().time)) {
            return ctx.Fail(kp + "/0", "expected key times to rise strictly");
        }
        keys.push_back({v[0], v[1], v[2], v[3]});
    }
    // out is assigned after the last key has passed, so a bad curve leaves the earlier one in
    // place.
    out = linear ? ResponseCurve::Linear(keys) : ResponseCurve::Hermite(keys);
    return true;
}

bool ReadEnum(const Json& j, const EnumType& type, void* value, LoadContext& ctx, const std::string& path) {
    // The names are listed only in an error: a good value costs no string.
    auto all = [&type] { return type.AllNames(); };
    if (j.is_string()) {
        if (const EnumName* n = type.FindName(j.get<std::string>())) {
            type.set(value, n->value);
            return true;
        }
        return ctx.Fail(path, "expected one of " + all() + ", got " + Quoted(j.get<std::string>()));
    }
    if (j.is_number_integer()) {
        int n = 0;
        // AsInt has to succeed before the lookup: with a number too big for an int, n is still 0,
        // and looking that up could match the enum value 0.
        if (const EnumName* e = AsInt(j, n) ? type.FindValue(n) : nullptr) {
            type.set(value, e->value);
            return true;
        }
        return ctx.Fail(path, "expected one of " + all() + ", got " + j.dump());
    }
    return ctx.Fail(path, "expected one of " + all() + ", got " + JsonKindName(j));
}

// "@id" names an object; null leaves the reference empty.
bool ReadRef(const Json& j, const RefType& type, void* value, LoadContext& ctx, const std::string& path) {
    // Emptied before any check, so the slot does not go on pointing at an earlier object while the
    // reference waits, or if it fails.
    type.set(value, nullptr);
    if (j.is_null()) return true;
    if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '@') {
        return ctx.Fail(path, "expected a reference \"@id\" or null, got " + JsonKindName(j));
    }
    std::string id = j.get<std::string>().substr(1);
    const RefType* t = &type;
    // The callback may run long after this call, so it copies the id and path but keeps raw
    // pointers to the type and to the slot itself. Both must still be valid when the context runs
    // it; growing a vector that holds the slot in between would leave it writing to freed memory.
    ctx.DeferReference(id, path, [t, value, id, path](GameObject* target, LoadContext& c) {
        if (t->set(value, target)) return true;
        return c.Fail(path, "object \"@" + id + "\" has no component of the referenced type");
    });
    return true;
}

// {"target": "@id", "operation": "Name", "args": [...]}: bound once the
// target exists; the arguments are read then, as the operation's parameters ask.
bool ReadBinding(const Json& j, const BindingType& type, void* value, LoadContext& ctx, const std::string& path) {
    const char* kShape = "expected a binding {\"target\": \"@id\", \"operation\": \"Name\"}";
    if (!j.is_object()) return ctx.Fail(path, std::string(kShape) + ", got " + JsonKindName(j));
    // Types with no argumentCount bind operations without arguments; for them an args member is an
    // unknown field.
    const bool takesArgs = type.argumentCount != nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "target" && it.key() != "operation" && !(takesArgs && it.key() == "args")) {
            return ctx.Fail(JsonPath(path, it.key()), "unknown field " + Quoted(it.key()) + "; " + kShape);
        }
    }
    Json args = j.contains("args") ? j["args"] : Json::array();
    if (!args.is_array()) return ctx.Fail(path + "/args", "expected an array of the operation's arguments, got " + JsonKindName(args));
    if (!j.contains("operation") || !j["operation"].is_string() || j["operation"].get<std::string>().empty()) {
        return ctx.Fail(path + "/operation", "expected the name of an operation");
    }
    if (!j.contains("target") || !j["target"].is_string() || j["target"].get<std::string>().size() < 2 ||
        j["target"].get<std::string>()[0] != '@') {
        return ctx.Fail(path + "/target", "expected a reference \"@id\" to the object whose operation a tap calls");
    }
    std::string op = j["operation"].get<std::string>();
    std::string id = j["target"].get<std::string>().substr(1);
    // Cleared once the shape has passed, so a malformed binding leaves the old one in place,
    // whereas a target problem found later does not bring it back.
    type.clear(value);
    const BindingType* t = &type;
    // args is captured by value because the JSON it came from may be gone when this runs.
    ctx.DeferReference(id, path + "/target", [t, value, op, id, path, args](GameObject* target, LoadContext& c) {
        // bind has to come first: argumentCount, argumentType and argument are asked about value,
        // and so about the operation just bound to it.
        if (!t->bind(value, *target, op)) {
            return c.Fail(path + "/operation", "object \"@" + id + "\" has no component with the operation " + Quoted(op) +
                                                   " (it offers: " + ComponentRegistry::Instance().OperationsOn(*target) + ")");
        }
        const std::size_t want = t->argumentCount != nullptr ? t->argumentCount(value) : 0;
        if (args.size() != want) {
            std::string kinds;
            for (std::size_t i = 0; i < want; ++i) kinds += std::string(i ? ", " : "") + t->argumentType(value, i)->label;
            // With no arguments given there may be no args member to point at, so the error goes
            // to the binding itself. An operation that wants two and is given one is reported at
            // /args.
            return c.Fail(args.empty() ? path : path + "/args",
                          "the operation \"" + op + "\" takes " + std::to_string(want) + " argument" + (want == 1 ? "" : "s") +
                              (want ? " (" + kinds + ")" : "") + ", the binding gives " + std::to_string(args.size()));
        }
        for (std::size_t i = 0; i < want; ++i) {
            const std::string at = path + "/args/" + std::to_string(i);
            void* arg = t->argument(value, i);
            if (arg == nullptr) return c.Fail(at, std::string("an operation cannot be given ") + t->argumentType(value, i)->label);
            // This goes back through ReadJsonValue, so an argument that is itself a reference
            // calls DeferReference on the context while the context is still running this
            // callback.
            if (!ReadJsonValue(args[i], *t->argumentType(value, i), arg, c, at)) return false;
        }
        return true;
    });
    return true;
}

bool ReadArray(const Json& j, const ArrayType& type, void* value, LoadContext& ctx, const std::string& path) {
    if (!j.is_array()) return ctx.Fail(path, "expected an array, got " + JsonKindName(j));
    // Shrinking to 0 first discards the old elements, so that a record element with missing keys
    // does not pick up values from whatever stood at that index. The full size is then set before
    // any element is read, because elements may hand their addresses to deferred callbacks and
    // must not move afterwards.
    type.resize(value, 0);
    type.resize(value, j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!ReadJsonValue(j[i], *type.element, type.at(value, i), ctx, path + "/" + std::to_string(i))) return false;
    }
    return true;
}

}  // namespace

// value must point at an object of exactly the C++ type that type.kind stands for: the casts below
// start from void* and nothing checks them. A scalar is written only after its check passes, while
// records and arrays may be left partly filled when an inner value fails.
bool ReadJsonValue(const Json& j, const FieldType& type, void* value, LoadContext& ctx, const std::string& path) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) return ctx.Fail(path, "expected true or false, got " + JsonKindName(j));
            *static_cast<bool*>(value) = j.get<bool>();
            return true;
        case FieldKind::Int: return ReadInt(j, *static_cast<int*>(value), ctx, path);
        case FieldKind::Float: return ReadFiniteFloat(j, *static_cast<float*>(value), ctx, path);
        case FieldKind::String:
            if (!j.is_string()) return ctx.Fail(path, "expected a string, got " + JsonKindName(j));
            *static_cast<std::string*>(value) = j.get<std::string>();
            return true;
        case FieldKind::Vec2: {
            float v[2];
            if (!ReadFloatArray(j, v, 2, type.label, ctx, path)) return false;
            *static_cast<Vec2*>(value) = {v[0], v[1]};
            return true;
        }
        case FieldKind::Vec3: {
            float v[3];
            if (!ReadFloatArray(j, v, 3, type.label, ctx, path)) return false;
            *static_cast<Vec3*>(value) = {v[0], v[1], v[2]};
            return true;
        }
        // A rotation is authored as three Euler angles, which go to Quat::Euler in the order
        // written; the writer uses ToEuler to get back to the same form.
        case FieldKind::Quat: {
            float v[3];
            if (!ReadFloatArray(j, v, 3, type.label, ctx, path)) return false;
            *static_cast<Quat*>(value) = Quat::Euler(v[0], v[1], v[2]);
            return true;
        }
        case FieldKind::Color: return ReadColor(j, *static_cast<Rgba*>(value), ctx, path);
        case FieldKind::Curve: return ReadCurve(j, *static_cast<ResponseCurve*>(value), ctx, path);
        case FieldKind::Enum: return ReadEnum(j, static_cast<const EnumType&>(type), value, ctx, path);
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: return ReadRef(j, static_cast<const RefType&>(type), value, ctx, path);
        case FieldKind::Asset: return ReadAssetJson(j, static_cast<const AssetType&>(type), value, ctx, path);
        case FieldKind::Record: {
            const RecordTable* table = static_cast<const RecordType&>(type).table;
            if (table == nullptr || !table->registered) return ctx.Fail(path, "this kind of value cannot be authored");
            return ReadJsonFields(j, value, table->fields, ctx, path);
        }
        case FieldKind::Array: return ReadArray(j, static_cast<const ArrayType&>(type), value, ctx, path);
        case FieldKind::Binding: return ReadBinding(j, static_cast<const BindingType&>(type), value, ctx, path);
    }
    return ctx.Fail(path, "this kind of value cannot be authored");
}

namespace {

Json Floats(std::initializer_list<float> v) {
    Json a = Json::array();
    for (float f : v) a.push_back(static_cast<double>(f));
    return a;
}

// Tests idOf before calling it, since an empty std::function throws when called and the header's
// default argument is just that. The '@' added here is what ReadRef strips.
Json Reference(GameObject* target, const ObjectIdNamer& idOf) {
    if (target == nullptr || !idOf) return nullptr;
    std::string id = idOf(*target);
    if (id.empty()) return nullptr;
    return "@" + id;
}

}  // namespace

// Mirrors ReadJsonValue kind by kind, so a change to one form has to be made on both sides.
Json WriteJsonValue(const FieldType& type, const void* value, const ObjectIdNamer& idOf) {
    switch (type.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(value);
        case FieldKind::Int: return *static_cast<const int*>(value);
        case FieldKind::Float: return static_cast<double>(*static_cast<const float*>(value));
        case FieldKind::String: return *static_cast<const std::string*>(value);
        case FieldKind::Vec2: {
            const Vec2& v = *static_cast<const Vec2*>(value);
            return Floats({v.x, v.y});
        }
        case FieldKind::Vec3: {
            const Vec3& v = *static_cast<const Vec3*>(value);
            return Floats({v.x, v.y, v.z});
        }
        case FieldKind::Quat: {
            Vec3 e = static_cast<const Quat*>(value)->ToEuler();
            return Floats({e.x, e.y, e.z});
        }
        case FieldKind::Color: {
            const Rgba& c = *static_cast<const Rgba*>(value);
            return Floats({c.r, c.g, c.b, c.a});
        }
        case FieldKind::Curve: {
            const ResponseCurve& c = *static_cast<const ResponseCurve*>(value);
            Json keys = Json::array();
            for (const CurveKey& k : c.keys) {
                keys.push_back(c.linear ? Floats({k.time, k.value}) : Floats({k.time, k.value, k.inTangent, k.outTangent}));
            }
            // The double braces make a list holding one pair whose first part is a string, which
            // the library builds as an object with a single member and not as an array.
            return Json{{c.linear ? "linear" : "keys", keys}};
        }
        case FieldKind::Enum: {
            const auto& e = static_cast<const EnumType&>(type);
            int v = e.get(value);
            if (const EnumName* n = e.FindValue(v)) return n->name;
            return v;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: return Reference(static_cast<const RefType&>(type).object(value), idOf);
        case FieldKind::Asset: return WriteAssetJson(static_cast<const AssetType&>(type), value);
        case FieldKind::Record: {
            Json out = Json::object();
            const RecordTable* table = static_cast<const RecordType&>(type).table;
            if (table == nullptr) return out;
            for (const FieldInfo& f : table->fields) {
                out[f.name] = WriteJsonValue(*f.type, f.address(const_cast<void*>(value)), idOf);
            }
            return out;
        }
        case FieldKind::Array: {
            const auto& a = static_cast<const ArrayType&>(type);
            Json out = Json::array();
            std::size_t n = a.size(value);
            for (std::size_t i = 0; i < n; ++i) out.push_back(WriteJsonValue(*a.element, a.at(const_cast<void*>(value), i), idOf));
            return out;
        }
        case FieldKind::Binding: {
            const auto& b = static_cast<const BindingType&>(type);
            Json out{{"target", Reference(b.target(value), idOf)}, {"operation", b.operation(value)}};
            const std::size_t n = b.argumentCount != nullptr ? b.argumentCount(value) : 0;
            // An operation without arguments gets no args member at all, which ReadBinding takes
            // as an empty array.
            if (n > 0) {
                Json args = Json::array();
                for (std::size_t i = 0; i < n; ++i) {
                    void* arg = b.argument(const_cast<void*>(value), i);
                    args.push_back(arg != nullptr ? WriteJsonValue(*b.argumentType(value, i), arg, idOf) : Json());
                }
                out["args"] = args;
            }
            return out;
        }
    }
    return nullptr;
}

}  // namespace wobble
