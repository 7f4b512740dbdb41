// The editor's demo (`make editor-demo`): a small level built from an empty
// scene with the editor's own window, offscreen, by a scripted hand on its
// mouse and keys: every piece dragged in from the palette, the ground sized
// in the inspector, saved with ctrl+S, then played once with the proof being
// recorded, which wins it and is saved beside the level. It takes the picture
// of the editor placing a piece (docs/editor.png) on the way.
//
//   EditorDemoResult r;
//   BuildEditorDemo({dataDir, "scenes/tests/editor_demo.json", "docs/editor.png"}, r, error);
#pragma once

#include <string>

namespace wobble {

struct EditorDemoOptions {
    std::string dataDir;
    std::string sceneFile = "scenes/tests/editor_demo.json";  // made anew (an old one is removed first)
    std::string picture;                                       // "" for none
};

struct EditorDemoResult {
    int edits = 0;          // undo steps the building made
    int frames = 0;         // frames the editor ran
    long long proofFrames = 0;
    std::string proofFile;  // where the proof went
    std::string status;     // the session's last word on the recording
};

bool BuildEditorDemo(const EditorDemoOptions& options, EditorDemoResult& result, std::string& error);

}  // namespace wobble
