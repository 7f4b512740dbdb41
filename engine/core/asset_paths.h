// Where the game's drawing assets live (shaders, fonts, images). The program
// sets the folder once at start; tests point it at the source tree. With no
// folder set, assets are named but never read, which is all headless runs need.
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
