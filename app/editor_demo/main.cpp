// wobble_editor_demo: builds the editor's demo level (`make editor-demo`):
// scenes/tests/editor_demo.json made from an empty scene with the editor's
// window, offscreen, saved with its recorded proof, and the picture of the
// editor placing a piece written to docs/editor.png.
//
//   wobble_editor_demo [--data DIR] [--scene FILE] [--out PNG]
#include <cstdio>
#include <string>

#include "app/default_folders.h"
#include "app/editor_demo/editor_demo.h"
#include "engine/core/asset_paths.h"

int main(int argc, char** argv) {
    using namespace wobble;
    EditorDemoOptions o;
    o.dataDir = WOBBLE_DEFAULT_DATA_DIR;
    o.picture = "docs/editor.png";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (v != nullptr && a == "--data") {
            o.dataDir = v;
        } else if (v != nullptr && a == "--scene") {
            o.sceneFile = v;
        } else if (v != nullptr && a == "--out") {
            o.picture = v;
        } else {
            std::fprintf(stderr, "wobble_editor_demo: unknown or incomplete option \"%s\"\n"
                                 "usage: wobble_editor_demo [--data DIR] [--scene FILE] [--out PNG]\n",
                         a.c_str());
            return 2;
        }
        ++i;
    }
    SetAssetRoot(WOBBLE_DEFAULT_ASSET_DIR);
    EditorDemoResult r;
    std::string error;
    if (!BuildEditorDemo(o, r, error)) {
        std::fprintf(stderr, "wobble_editor_demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("built %s in %d edits and %d frames of the editor; %s; picture %s\n", o.sceneFile.c_str(), r.edits,
                r.frames, r.status.c_str(), o.picture.empty() ? "none" : o.picture.c_str());
    return 0;
}
