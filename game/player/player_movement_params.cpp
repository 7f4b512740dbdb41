/*
 * Lists the fields of the three movement tuning records by name, so that authored values can be
 * read into the numbers PlayerController's regular, tube and sticky movement work with.
 */
#include "game/player/player_movement_params.h"

#include "engine/core/fields/field_traits.h"

namespace wobble {

using PlayerMovementParams::RegularMovementParams;
using PlayerMovementParams::StickyMovementParams;
using PlayerMovementParams::TubeMovementParams;

WOBBLE_RECORD(RegularMovementParams) {
    r.Field("sidewaysCoeff", &RegularMovementParams::sidewaysCoeff);
    r.Field("rotationCoeff", &RegularMovementParams::rotationCoeff);
    // RegularMovement recomputes this from startingUprightTorque, so a value loaded here does not
    // last: at stick x 0.25 it becomes half the starting value.
    r.Field("uprightTorque", &RegularMovementParams::uprightTorque);
    // Must stay below 1, since the stretch is divided by 1 minus this: with 0.2, a stick y of 0.6
    // gives (0.6 - 0.2) / 0.8 = 0.5.
    r.Field("upInputPadding", &RegularMovementParams::upInputPadding);
    r.Field("upStretchCoeff", &RegularMovementParams::upStretchCoeff);
    r.Field("dragCoeff", &RegularMovementParams::dragCoeff);
    r.Field("angularDragCoeff", &RegularMovementParams::angularDragCoeff);
    r.Field("deformationLimits", &RegularMovementParams::deformationLimits);
    r.Field("startingUprightTorque", &RegularMovementParams::startingUprightTorque);
}

WOBBLE_RECORD(TubeMovementParams) {
    r.Field("inputCoeff", &TubeMovementParams::inputCoeff);
    r.Field("deformation", &TubeMovementParams::deformation);
    r.Field("rotationCoeff", &TubeMovementParams::rotationCoeff);
    r.Field("dragCoeff", &TubeMovementParams::dragCoeff);
}

WOBBLE_RECORD(StickyMovementParams) {
    r.Field("inputCoeff", &StickyMovementParams::inputCoeff);
    r.Field("deformation", &StickyMovementParams::deformation);
    r.Field("rotationCoeff", &StickyMovementParams::rotationCoeff);
    r.Field("dragCoeff", &StickyMovementParams::dragCoeff);
}

}  // namespace wobble
