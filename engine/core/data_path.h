// Paths that level data may name (a prefab, a material, a scene, a picture):
// relative, inside their folder, of plain name characters. Every loader checks
// a path here before it touches the file system, and the file it reads there
// with LeadsOutOf, since a symbolic link in the folder may point anywhere.
#pragma once

#include <string>

namespace wobble {

// True for a relative path of plain name characters ([A-Za-z0-9_-], '.', '/')
// with no empty, "." or ".." segment, at most 200 characters: level data may
// not point outside its folder.
bool IsSafeDataPath(const std::string& path);

// A scene file named by its path under the data folder (--scene, the
// editor's saves): a safe data path ending in ".json", inside the folder once
// links are followed, naming a file (or, when `mayBeNew`, a name not yet
// taken in a folder that exists). False with the reason in `why`, which reads
// after the path ("is not a .json path inside the data folder ...").
bool CheckSceneFilePath(const std::string& dataDir, const std::string& file, bool mayBeNew, std::string& why);

// True when `relative` under `folder`, its links followed, is a file outside
// `folder` (itself with its links followed). A path that does not resolve
// (nothing there) is not outside: reading it reports that.
bool LeadsOutOf(const std::string& folder, const std::string& relative);

}  // namespace wobble
