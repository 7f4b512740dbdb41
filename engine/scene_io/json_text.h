// Strict reading of JSON text from level data (scenes, prefabs, materials,
// the scene list): files are capped in size, nesting in depth, duplicated
// keys are errors, and every fault names its line and column.
//
//   std::string text, why;
//   if (!ReadDataFile(path, text, why)) ...                 // "is larger than 4 MB ..."
//   Json doc; JsonTextError e;
//   if (!ParseJsonText(text, doc, e)) ... e.line, e.column, e.message
//   TextPlace p = LocateJsonPointer(text, "/objects/3/components/0/speed");  // for later errors
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace wobble {

// The most a level, prefab, material or scene-list file may hold.
constexpr std::size_t kMaxDataFileBytes = 4u << 20;
// The deepest nesting of arrays and objects, counting the outermost.
constexpr int kMaxJsonDepth = 256;

// 1-based line and column (columns count characters, not bytes); 0 when unknown.
struct TextPlace {
    int line = 0;
    int column = 0;
};

struct JsonTextError {
    int line = 0;
    int column = 0;
    std::string message;
    // "line 3, column 14: expected a value"
    std::string ToString() const;
};

// Parses a whole text as one JSON value. On failure `out` is null.
bool ParseJsonText(const std::string& text, nlohmann::json& out, JsonTextError& error);

// Where the value a JSON pointer ("/objects/0/name") names starts in the text;
// {0, 0} when the text does not hold it.
TextPlace LocateJsonPointer(const std::string& text, const std::string& pointer);
// The same, or where the deepest part of the pointer that the text holds
// starts when the rest is missing (a text being edited, cut short, with
// faults after the place): the editor's line for a load error. {0, 0} only
// when the text holds no value at all.
TextPlace LocateJsonPointerNearest(const std::string& text, const std::string& pointer);

// Reads a whole file of at most maxBytes. False with a reason ("cannot be
// opened", "is larger than ...") otherwise; nothing past the limit is read.
bool ReadDataFile(const std::string& path, std::string& out, std::string& why, std::size_t maxBytes = kMaxDataFileBytes);

}  // namespace wobble
