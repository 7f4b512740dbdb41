// Reading a whole file of outside data with a limit on its size, so a file
// that is far too large (or endless, like a device) is refused without being
// read past the limit.
#pragma once

#include <cstddef>
#include <string>

namespace wobble {

// Reads the regular file at path when it holds at most maxBytes. Otherwise
// false, `out` empty, and `why` says "cannot be opened" or "is larger than 4 MB".
bool ReadFileAtMost(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why);

}  // namespace wobble
