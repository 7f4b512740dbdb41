// Where the game's assets live (shaders, fonts, images, sounds). The program
// sets the folder once at start, before its engine; tests point it at the
// source tree. With no folder set, assets are named but never read, which is
// all headless runs need. It is the process's folder, not an engine service,
// because the stores it feeds (Texture, Font, SoundClip, the shader sources)
// are the process's too: a picture read once is kept for the run, whichever
// engine asked for it first.
#pragma once

#include <string>

namespace wobble {

void SetAssetRoot(const std::string& folder);
// Empty until set.
const std::string& AssetRoot();
// A file under the asset folder, or an empty string when no folder is set.
std::string AssetFile(const std::string& relative);
// Reads a whole asset file; false when it is missing or no folder is set.
bool ReadAssetFile(const std::string& relative, std::string& out);

}  // namespace wobble
