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

// True when `relative` under `folder`, its links followed, is a file outside
// `folder` (itself with its links followed). A path that does not resolve
// (nothing there) is not outside: reading it reports that.
bool LeadsOutOf(const std::string& folder, const std::string& relative);

}  // namespace wobble
