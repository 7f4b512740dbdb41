/*
 * Registers the probe's four fields under the JSON keys that scenes and edit scripts use.
 */
#include "tests/engine/editor/edit_fixture.h"

#include "engine/core/fields/component_registry.h"

namespace wobble {

WOBBLE_COMPONENT(EditProbe) {
    t.Field("speed", &EditProbe::speed);
    t.Field("count", &EditProbe::count);
    t.Field("flag", &EditProbe::flag);
    t.Field("target", &EditProbe::target);
}

}  // namespace wobble
