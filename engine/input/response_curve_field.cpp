/*
 * Turns a JSON curve into a ResponseCurve, checking the shape first, then each key in turn, and
 * stopping at the first fault with a path that points at it. The curve is built only after the
 * whole list has passed, so a failed read leaves the caller's value as it was.
 */
#include "engine/input/response_curve_field.h"

namespace wobble {

bool FieldTraits<ResponseCurve>::Read(const Json& j, ResponseCurve& out, LoadContext& ctx, const std::string& path) {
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
        // Evaluate searches the keys by time and divides by the gap between neighbours, so equal
        // times are refused too. Times 0, 0.5, 0.5 under "linear" fail at ".../linear/2/0". The
        // negated test also refuses NaN.
        if (!keys.empty() && !(v[0] > keys.back().time)) {
            return ctx.Fail(kp + "/0", "expected key times to rise strictly");
        }
        keys.push_back({v[0], v[1], v[2], v[3]});
    }
    out = linear ? ResponseCurve::Linear(keys) : ResponseCurve::Hermite(keys);
    return true;
}

}  // namespace wobble
