// The authored tuning of the player's three movement modes. Plain records,
// read from the player prefab as the `regular`, `tube` and `sticky` fields of
// PlayerController; the movement code explains what each number does.
#pragma once

#include "engine/math/vec2.h"

namespace wobble::PlayerMovementParams {

struct RegularMovementParams {
    using AuthoredRecord = void;
    float sidewaysCoeff = 0.0f;     // acceleration along world +x per unit of stick x
    float rotationCoeff = 0.0f;     // roll torque (degrees/s^2) per unit of that acceleration
    float uprightTorque = 0.0f;     // working upright spring, recomputed every step
    float upInputPadding = 0.0f;    // dead zone of the stick's y before stretching starts
    float upStretchCoeff = 0.0f;    // stretch force per particle per unit of up input
    float dragCoeff = 0.0f;         // quadratic ground drag (0..1 in the editor)
    float angularDragCoeff = 0.0f;  // angular drag (0..1 in the editor)
    Vec2 deformationLimits{};       // x: resistance with the stick fully down, y: with no down input
    float startingUprightTorque = 0.0f;  // upright spring with no sideways input (copied at create)
};

struct TubeMovementParams {
    using AuthoredRecord = void;
    float inputCoeff = 0.0f;   // acceleration per unit of stick input, both axes
    float deformation = 0.0f;  // deformation resistance held while in the tube
    float rotationCoeff = 0.0f;
    float dragCoeff = 0.0f;    // quadratic drag, always on in the tube
};

struct StickyMovementParams {
    using AuthoredRecord = void;
    float inputCoeff = 0.0f;   // acceleration along the surface per unit of stick input
    float deformation = 0.0f;  // deformation resistance held while stuck
    float rotationCoeff = 0.0f;
    float dragCoeff = 0.0f;
};

}  // namespace wobble::PlayerMovementParams
