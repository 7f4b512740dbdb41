// --scene FILE: a scene file outside the scene list (a test scene), named by
// its path under the data folder and checked like every data path: relative,
// plain, no ".." and no link that leads out of the folder.
#pragma once

#include <string>

namespace wobble {

class Engine;

// Checks `file` and appends it to the engine's scenes; its index, or -1 with
// the reason in `error`.
int OpenSceneFile(Engine& engine, const std::string& dataDir, const std::string& file, std::string& error);

// The same for the editor, where FILE may name a scene not written yet (in a
// folder of the data folder that exists): it opens as `newText`, an empty
// scene named after the file, until the first save writes it.
int OpenSceneFileToEdit(Engine& engine, const std::string& dataDir, const std::string& file, std::string& newText,
                        std::string& error);

}  // namespace wobble
