// EditScript: the editor's edits as text, one command a line, run through
// the same edit layer as the window's (`wobble --edit SCRIPT --scene FILE`,
// and tests). '#' at the start of a line makes it a comment; blank lines are
// skipped. NAME is a name, a path of names ("Course/Key") or the n-th of a
// repeated name ("Hill#3"); positions are world units, angles degrees.
//
//   select NAME                 the object to edit (no NAME: nothing)
//   move X Y Z                  the selection to (X, Y, Z), in its parent's space as written
//   rotate DEG                  a turn of DEG about the view axis
//   scale X Y Z                 the local scale
//   add PREFAB X Y Z [NAME]     a piece of prefabs/PREFAB.json at (X, Y, Z), then selected
//   duplicate                   a copy next to each selected object, then selected
//   delete                      the selected objects
//   rename NAME
//   reparent NAME               under NAME ("-": to the top of the scene)
//   set COMPONENT.FIELD JSON    e.g. set KeyController.flyToGate false (also
//                               set active false, set transform.rotation [0, 0, 15])
//   undo / redo
//   save [FILE]                 the scene's own file, or FILE, a scene under the data folder
//
// A script is outside input: the first bad command stops it, and the error
// reads "script.txt:4: rotate: expected a number of degrees, got \"ten\"".
#pragma once

#include <string>

namespace wobble {

class SceneEditor;

struct EditScriptRun {
    int commands = 0;  // commands run
    int saves = 0;
};

// Runs `text` (named `label` in errors) against `editor`. False at the first
// command that is wrong or refused, with `error` naming the line.
bool RunEditScript(SceneEditor& editor, const std::string& text, const std::string& label, std::string& error,
                   EditScriptRun* run = nullptr);

}  // namespace wobble
