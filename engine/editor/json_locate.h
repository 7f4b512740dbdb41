// Finds where in a JSON text a JSON pointer ("/objects/2/components/0/health")
// points, so the editor can say the line of a load error. It reads the text
// itself, tolerating anything after the value it looks for.
#pragma once

#include <string>

namespace wobble {

// The 1-based line of the value at `pointer` ("" or "/" is the whole text);
// the line of the deepest part of the pointer that exists when the rest does
// not; 0 when the text holds no JSON value at all.
int JsonPointerLine(const std::string& text, const std::string& pointer);

}  // namespace wobble
