/*
 * Registers the label's fields and splits its text into plain and sprite runs. ParseRuns scans the
 * source once and records positions instead of copying characters, so runs are meaningful only
 * beside the string they came from. PlainText joins the plain runs. Sprite numbers are not
 * compared with the size of the sprite list here.
 */
#include "engine/ui/text.h"

#include "engine/core/fields/component_registry.h"

namespace wobble {

WOBBLE_ENUM(TextAlignment, {"Left", 0}, {"Center", 1}, {"Right", 2});

WOBBLE_COMPONENT(Text) {
    t.Field("color", &Text::color);
    t.Field("pressTarget", &Text::pressTarget);
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("sprites", &Text::sprites);
}

namespace {

// Length of a well-formed "<sprite=N>" tag at `at`, and its number; 0 if none.
std::size_t SpriteTagAt(const std::string& s, std::size_t at, int& number) {
    static const char kOpen[] = "<sprite=";
    // sizeof counts the terminating zero, so one is taken off, leaving 8.
    const std::size_t openLen = sizeof(kOpen) - 1;
    if (s.compare(at, openLen, kOpen) != 0) return 0;
    std::size_t i = at + openLen;
    long long n = 0;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        n = n * 10 + (s[i] - '0');
        // Checked at each digit, so a long row of digits is refused well before n could overflow.
        if (n > 1000000) return 0;  // no label has that many sprites
        ++i;
        ++digits;
    }
    if (digits == 0 || i >= s.size() || s[i] != '>') return 0;
    number = static_cast<int>(n);
    // For "<sprite=12>" at 0 the scan stops at the ">" at index 10 and the length is 11.
    return i + 1 - at;
}

}  // namespace

void Text::ParseRuns(const std::string& source, std::vector<TextRun>& out) {
    out.clear();
    std::size_t plainStart = 0;
    std::size_t i = 0;
    while (i < source.size()) {
        int number = 0;
        std::size_t len = source[i] == '<' ? SpriteTagAt(source, i, number) : 0;
        if (len == 0) {
            // Moves on by a single character, so in "<<sprite=1>" the tag is still found at the
            // second "<".
            ++i;
            continue;
        }
        // The test avoids empty runs between adjacent tags. "5<sprite=0>x" becomes plain (0, 1),
        // sprite (1, 10) and, after the loop, plain (11, 1).
        if (i > plainStart) out.push_back({false, -1, plainStart, i - plainStart});
        out.push_back({true, number, i, len});
        i += len;
        plainStart = i;
    }
    if (source.size() > plainStart) out.push_back({false, -1, plainStart, source.size() - plainStart});
}

std::string Text::PlainText(const std::string& source) {
    std::vector<TextRun> runs;
    ParseRuns(source, runs);
    std::string out;
    for (const TextRun& r : runs) {
        if (!r.isSprite) out += source.substr(r.begin, r.length);
    }
    return out;
}

}  // namespace wobble
