// Text: an overlay label. fontSize is the line height in pixels; the text sits
// in the element's rectangle, centred vertically and aligned horizontally.
// "<sprite=N>" inside the text draws picture N of `sprites` inline, one line
// high (the currency icon after an amount, for instance).
#pragma once

#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace wobble {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// One piece of a label: plain text, or an inline sprite.
struct TextRun {
    bool isSprite = false;
    int sprite = -1;        // index into Text::sprites when isSprite
    std::size_t begin = 0;  // the plain text's characters: text.substr(begin, length)
    std::size_t length = 0;
};

class Text : public Graphic {
public:
    Text() { pressTarget = false; }

    std::string text;
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::Center;
    std::vector<SpriteHandle> sprites;

    // Splits `source` into runs. A tag is exactly "<sprite=" digits ">"; anything
    // else, a malformed tag included, is plain text. Clears `out` first.
    static void ParseRuns(const std::string& source, std::vector<TextRun>& out);
    // The text with every sprite tag removed (for measuring and tests).
    static std::string PlainText(const std::string& source);
};

}  // namespace wobble
