// How level data writes a ResponseCurve:
//   {"linear": [[t, v], ...]}                      straight segments between points
//   {"keys": [[t, v, inTangent, outTangent], ...]}  smooth (cubic Hermite) segments
// Times must rise strictly; at least one key.
#pragma once

#include "engine/math/response_curve.h"
#include "engine/scene_io/field_traits.h"

namespace wobble {

template <>
struct FieldTraits<ResponseCurve> {
    static bool Read(const Json& j, ResponseCurve& out, LoadContext& ctx, const std::string& path);
};

}  // namespace wobble
