// Screenshots in a build configured without OpenGL and EGL: it cannot draw,
// and says so.
#include "app/desktop_game.h"
#include "app/run_modes.h"

namespace wobble {

int RunScreenshot(const Options&, FingerScript&, LaunchTimings&) {
    return Fail("this build cannot draw (no OpenGL/EGL when it was configured)");
}

}  // namespace wobble
