// RetryCanvasController: a button target that reloads the level at once,
// without a screen fade.
#pragma once

#include "engine/core/component.h"

namespace wobble {

class RetryCanvasController : public Component {
public:
    void ReloadScene();
};

}  // namespace wobble
