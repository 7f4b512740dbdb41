// Paths that level data may name (a prefab, a material, a scene, a picture):
// relative, inside their folder, of plain name characters. Every loader checks
// a path here before it touches the file system.
#pragma once

#include <string>

namespace wobble {

// True for a relative path of plain name characters ([A-Za-z0-9_-], '.', '/')
// with no empty, "." or ".." segment, at most 200 characters: level data may
// not point outside its folder.
bool IsSafeDataPath(const std::string& path);

}  // namespace wobble
