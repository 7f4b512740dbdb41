// ResponseCurve: a 1-D curve authored as keys, for shaping inputs such as the
// joystick's deflection. Between two keys it is a cubic Hermite segment built
// from the keys' tangents, or a straight line when the curve is linear.
// Outside the first and last key it holds the end values.
#pragma once

#include <vector>

namespace wobble {

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key
};

class ResponseCurve {
public:
    // The identity on 0..1: a straight line from (0, 0) to (1, 1).
    ResponseCurve();

    static ResponseCurve Linear(const std::vector<CurveKey>& points);  // tangents ignored
    static ResponseCurve Hermite(const std::vector<CurveKey>& keys);
    static ResponseCurve Constant(float value);

    // Keys must be in strictly increasing time; checked by the loader.
    std::vector<CurveKey> keys;
    bool linear = true;

    float Evaluate(float t) const;
    float operator()(float t) const { return Evaluate(t); }
    // Largest value over the keyed range (the end values hold outside it).
    float MaxValue() const;
};

}  // namespace wobble
