// `wobble --editor`: the level designer's window (see engine/editor/), or
// with --screenshot its view drawn offscreen into a PNG.
#pragma once

namespace wobble {

struct Options;

// Runs the editor to the end; the program's exit status.
int RunEditor(const Options& options);

}  // namespace wobble
