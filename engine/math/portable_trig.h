// Sine, cosine, tangent and their inverses that give the same bits on every
// platform: the C libraries of the desktop and of the web build round some of
// these differently in the last place, which would make the same finger
// script end in a different world on each. Everything the game simulates
// (rotations, tweens, cameras, controllers) uses these; each is computed in
// double precision from + - * / and sqrt alone, which every platform rounds
// alike, and then rounded once to float (within about an ulp of the exact value).
#pragma once

namespace wobble::mathf {

float Sin(float radians);
float Cos(float radians);
float Tan(float radians);
float Asin(float v);    // NaN outside [-1, 1]
float Acos(float v);    // NaN outside [-1, 1]
float Atan2(float y, float x);

}  // namespace wobble::mathf
