// Level JSON read and written through the field table (engine/core/fields/):
// one reader and one writer per field kind, strict about what they accept. A
// wrong kind is an error naming what was expected; references are resolved
// once the whole scene exists.
//
//   ReadField(json, component.speed, ctx, "/objects/0/components/1/speed");
//   ReadJsonValue(json, *field.type, info->FieldAddress(field, component), ctx, path);
//   Json j = WriteJsonValue(*field.type, value, idOf);   // "copy as JSON"
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/fields/field_traits.h"
#include "engine/scene_io/load_context.h"

namespace wobble {

using Json = nlohmann::json;

// "the number 3", "an array of 2", "the string \"x\"": what a value is, for messages.
std::string JsonKindName(const Json& j);

// A string as messages show it: in JSON quotes, cut short past 60 characters.
std::string Quoted(const std::string& s);

// One key as a step of a JSON pointer: '~' and '/' escaped as ~0 and ~1.
std::string EscapePointerStep(const std::string& key);

// path + "/" + key as a JSON pointer ('~' and '/' in the key escaped as ~0 and
// ~1). A key past 100 characters is cut short: no authored key is that long.
std::string JsonPath(const std::string& path, const std::string& key);

// Reads j into the value of the given type at `value`.
bool ReadJsonValue(const Json& j, const FieldType& type, void* value, LoadContext& ctx, const std::string& path);

template <class T>
bool ReadField(const Json& j, T& out, LoadContext& ctx, const std::string& path) {
    return ReadJsonValue(j, FieldTypeOf<T>(), &out, ctx, path);
}

// Reads a JSON object into a record or component through its field list:
// unknown keys are errors, missing keys keep the value already there. `owner`
// points at the record or component as its own type.
bool ReadJsonFields(const Json& j, void* owner, const FieldList& fields, LoadContext& ctx, const std::string& path);

// Finite float from a JSON number (no NaN, no infinity, within float range).
bool ReadFiniteFloat(const Json& j, float& out, LoadContext& ctx, const std::string& path);
// Exactly n finite numbers from a JSON array.
bool ReadFloatArray(const Json& j, float* out, int n, const char* what, LoadContext& ctx, const std::string& path);

// Writes a value in the level format. References are written "@id" with the
// id `idOf` gives the object; without one (or for an object without an id)
// they are written null.
using ObjectIdNamer = std::function<std::string(const GameObject&)>;
Json WriteJsonValue(const FieldType& type, const void* value, const ObjectIdNamer& idOf = nullptr);

// Asset kinds whose level form is more than a name (a mesh shape, an inline
// material) read and write here; the others go through their AssetType's name.
bool ReadAssetJson(const Json& j, const AssetType& type, void* value, LoadContext& ctx, const std::string& path);
Json WriteAssetJson(const AssetType& type, const void* value);

}  // namespace wobble
