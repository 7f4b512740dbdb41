// The window of a build configured without SDL2: there is none, and a run
// that asks for one is told so. Settings live in the XDG folders.
#include <string>

#include "app/desktop_game.h"
#include "app/run_modes.h"

namespace wobble {

bool DisplayAvailable() { return false; }

std::string WindowPrefPath() { return {}; }

int RunWindowed(const Options&, LaunchTimings&) {
    return Fail("this build has no window (SDL2 was not found when it was configured)");
}

}  // namespace wobble
