// `wobble --editor`: the level designer's window (see engine/editor/), or
// with --screenshot its view drawn offscreen into a PNG; and `wobble --edit`,
// its edits from a script.
#pragma once

namespace wobble {

struct Options;

// Runs the editor to the end; the program's exit status.
int RunEditor(const Options& options);

// `wobble --edit SCRIPT --scene FILE`: the editor's commands of SCRIPT on the
// scene, headless, through the same edit layer as the window. 0 after the
// last command, 2 (with the script's file and line) at the first bad one.
int RunEditScriptFile(const Options& options);

}  // namespace wobble
