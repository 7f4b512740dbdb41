/*
 * Finds the line of a value by walking the raw text along a JSON pointer, without building a
 * document. Segments cuts the pointer into names, and JsonPointerLine uses a Scanner to enter one
 * object or array per name, skipping the values in between. The Scanner only moves forward and
 * counts line breaks as it passes them, so its line always belongs to its cursor. When a step
 * cannot be made, the line of the last container reached is the answer.
 */
#include "engine/editor/json_locate.h"

#include <cstdlib>
#include <vector>

namespace wobble {

namespace {

// Keeps a reference to the text, which must outlive the scanner.
class Scanner {
public:
    explicit Scanner(const std::string& t) : text_(t) {}

    void SkipSpace() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') ++line_;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
            ++pos_;
        }
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // The end reads as '\0', so callers can compare a character without a bounds check first.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    // On a mismatch only white space is consumed, so the caller can try another character at the
    // same place.
    bool Eat(char c) {
        SkipSpace();
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }
    int line() const { return line_; }

    // A string at the cursor, decoded enough to compare keys.
    bool String(std::string& out) {
        SkipSpace();
        if (Peek() != '"') return false;
        ++pos_;
        out.clear();
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c == '\n') ++line_;
            if (c == '\\' && pos_ < text_.size()) {
                char e = text_[pos_++];
                switch (e) {
                    case 'n': c = '\n'; break;
                    case 't': c = '\t'; break;
                    case 'r': c = '\r'; break;
                    case 'b': c = '\b'; break;
                    case 'f': c = '\f'; break;
                    // Four hex digits are passed over for one '?'. Should that jump beyond the
                    // end, the loop stops and the check after it reports an unfinished string.
                    case 'u': pos_ += 4; c = '?'; break;  // keys here are plain names
                    default: c = e; break;
                }
            }
            out += c;
        }
        if (pos_ >= text_.size()) return false;
        ++pos_;
        return true;
    }

    // Skips one value of any depth without recursing.
    bool SkipValue() {
        SkipSpace();
        int depth = 0;
        // One token per turn, until no bracket is open. A plain value leaves the depth at 0 and
        // ends after one turn; for {"a":[1,2]} the depth goes 1, 2, 1, 0. Strings are read whole,
        // so brackets inside them do not count.
        do {
            SkipSpace();
            char c = Peek();
            if (c == '\0') return false;
            if (c == '"') {
                std::string ignored;
                if (!String(ignored)) return false;
            } else if (c == '{' || c == '[') {
                ++depth;
                ++pos_;
            } else if (c == '}' || c == ']') {
                --depth;
                ++pos_;
            } else if (c == ',' || c == ':') {
                ++pos_;
            } else {
                while (pos_ < text_.size()) {
                    char d = text_[pos_];
                    if (d == ',' || d == '}' || d == ']' || d == ' ' || d == '\n' || d == '\t' || d == '\r') break;
                    ++pos_;
                }
            }
        } while (depth > 0);
        return true;
    }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// "/objects/2" gives "objects" and "2"; an empty pointer gives no segments, and anything before
// the first slash is ignored.
std::vector<std::string> Segments(const std::string& pointer) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < pointer.size()) {
        if (pointer[i] != '/') {
            ++i;
            continue;
        }
        std::size_t j = pointer.find('/', i + 1);
        std::string raw = pointer.substr(i + 1, j == std::string::npos ? std::string::npos : j - i - 1);
        std::string seg;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            // Both escapes are decoded in one pass, so "~01" becomes "~1" and is not decoded again
            // into a slash.
            if (raw[k] == '~' && k + 1 < raw.size()) {
                seg += raw[k + 1] == '1' ? '/' : '~';
                ++k;
            } else {
                seg += raw[k];
            }
        }
        out.push_back(seg);
        if (j == std::string::npos) break;
        i = j;
    }
    return out;
}

}  // namespace

int JsonPointerLine(const std::string& text, const std::string& pointer) {
    Scanner s(text);
    s.SkipSpace();
    if (s.AtEnd()) return 0;
    int found = s.line();
    for (const std::string& seg : Segments(pointer)) {
        s.SkipSpace();
        found = s.line();
        if (s.Eat('{')) {
            bool hit = false;
            while (!hit) {
                std::string key;
                // Also ends the search in an empty object, where a closing brace stands in place
                // of a key. With duplicate keys the first one wins.
                if (!s.String(key) || !s.Eat(':')) return found;
                s.SkipSpace();
                if (key == seg) {
                    hit = true;
                } else if (!s.SkipValue()) {
                    return found;
                } else if (!s.Eat(',')) {
                    return found;
                }
            }
        } else if (s.Eat('[')) {
            char* end = nullptr;
            long want = std::strtol(seg.c_str(), &end, 10);
            // An index must be digits to its end: "2x", "-1" and an empty segment all stop at the
            // array's line.
            if (seg.empty() || end == nullptr || *end != '\0' || want < 0) return found;
            for (long k = 0; k < want; ++k) {
                if (!s.SkipValue() || !s.Eat(',')) return found;
            }
            s.SkipSpace();
            // Index 0 of an empty array skips nothing and arrives at the closing bracket, so the
            // array's line is returned.
            if (s.Peek() == ']') return found;
        } else {
            return found;  // a plain value has no parts
        }
    }
    s.SkipSpace();
    return s.line();
}

}  // namespace wobble
