/*
 * Parses JSON text by hand into the library's Json value, giving errors a line, a column and a
 * plain message, and finds where in the text the value of a JSON pointer starts. A Parser walks
 * the text with a single position that its methods advance; a failing method returns false, and
 * the first message recorded is the one kept. ParseJsonText runs it over a whole document, while
 * the two Locate functions start a new Parser and walk down the pointer's steps. Byte offsets
 * become lines and columns in PlaceOf at the end.
 */
#include "engine/scene_io/json_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/file_read.h"

namespace wobble {

using Json = nlohmann::json;

namespace {

TextPlace PlaceOf(const std::string& text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    TextPlace p{1, 1};
    for (std::size_t i = 0; i < offset; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++p.line;
            p.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++p.column;  // a character starts here (UTF-8 continuation bytes do not count)
        }
    }
    return p;
}

std::string Quoted(const std::string& s) { return Json(s).dump(); }

// A recursive-descent reader over the whole text; depth is bounded, so the
// recursion is too.
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    bool Document(Json& out) {
        SkipBom();
        SkipSpace();
        if (AtEnd()) return Fail(pos_, "the file is empty");
        if (!Value(out, 0)) return false;
        SkipSpace();
        if (!AtEnd()) return Fail(pos_, "unexpected text after the value");
        return true;
    }

    // Moves to where the pointer's value starts; false when the text has no
    // such value. Either way deepest() is where the deepest part of the
    // pointer that the text holds starts (the whole value at first).
    bool Seek(const std::string& pointer) {
        // Just the text before the sought value is parsed, so a place can be found even when there
        // is a mistake further on. An empty pointer skips the loop and means the whole value.
        SkipBom();
        SkipSpace();
        deepest_ = pos_;
        std::size_t start = 0;
        while (start < pointer.size()) {
            if (pointer[start] != '/') return false;
            std::size_t end = pointer.find('/', start + 1);
            if (end == std::string::npos) end = pointer.size();
            std::string seg = Unescape(pointer.substr(start + 1, end - start - 1));
            if (!SeekChild(seg)) return false;
            SkipSpace();
            // Moved on only after a step was found: for /objects/3/name with no name there, it
            // stays at the start of objects[3].
            deepest_ = pos_;
            start = end;
        }
        return true;
    }
    std::size_t deepest() const { return deepest_; }
    bool AtTextEnd() const { return AtEnd(); }

    std::size_t pos() const { return pos_; }
    std::size_t errorAt() const { return errorAt_; }
    const std::string& error() const { return error_; }

private:
    bool AtEnd() const { return pos_ >= s_.size(); }
    // End of text reads as 0, so the comparisons in the parser fail there without a bounds test of
    // their own. A real NUL byte gives 0 too, which is why the methods ask AtEnd where the two
    // need different messages.
    unsigned char Peek() const { return AtEnd() ? 0 : static_cast<unsigned char>(s_[pos_]); }

    // Returns false so that a caller can record and leave in one statement. The first message
    // wins, and it is the one set closest to the mistake.
    bool Fail(std::size_t at, std::string message) {
        if (error_.empty()) {
            errorAt_ = at;
            error_ = std::move(message);
        }
        return false;
    }
    bool FailEnd(const char* where) { return Fail(s_.size(), std::string("unexpected end of the file") + where); }

    void SkipBom() {
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    }
    void SkipSpace() {
        while (!AtEnd()) {
            char c = s_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }

    // Expects the position to be on the value's first byte, spaces already skipped. depth is the
    // number of arrays and objects open around the value; a container counts itself by adding one,
    // so the outermost has depth 1.
    bool Value(Json& out, int depth) {
        if (AtEnd()) return FailEnd(", expected a value");
        switch (Peek()) {
            case '{': return Object(out, depth + 1);
            case '[': return Array(out, depth + 1);
            case '"': {
                std::string str;
                if (!String(str)) return false;
                out = std::move(str);
                return true;
            }
            case 't': return Literal("true", true, out);
            case 'f': return Literal("false", false, out);
            case 'n': return Literal("null", nullptr, out);
            default:
                if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return Number(out);
                return Fail(pos_, "expected a value (a number, a string, true, false, null, an array or an object)");
        }
    }

    bool Literal(const char* word, Json value, Json& out) {
        std::size_t n = std::char_traits<char>::length(word);
        if (s_.compare(pos_, n, word) != 0) {
            return Fail(pos_, "expected a value (a number, a string, true, false, null, an array or an object)");
        }
        pos_ += n;
        out = std::move(value);
        return true;
    }

    bool Deeper(int depth) {
        // Object and Array call this before reading a member, which bounds the call stack as well
        // as the nesting: exactly kMaxJsonDepth levels still pass.
        if (depth > kMaxJsonDepth) {
            return Fail(pos_, "nests deeper than " + std::to_string(kMaxJsonDepth) + " arrays and objects");
        }
        return true;
    }

    bool Object(Json& out, int depth) {
        if (!Deeper(depth)) return false;
        const std::size_t open = pos_++;
        out = Json::object();
        SkipSpace();
        // An empty object is accepted only here, before the loop. After a comma the loop insists
        // on a key, so {"a": 1,} fails at the brace.
        if (Peek() == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (AtEnd()) return FailEnd(" inside an object");
            if (Peek() != '"') return Fail(pos_, "expected a key (a string in double quotes)");
            const std::size_t keyAt = pos_;
            std::string key;
            if (!String(key)) return false;
            // The library's emplace would keep the first value and drop the second without a word,
            // so a repeat is caught here. The earlier place is worked out only now, by reading the
            // object again, and costs nothing for good text.
            if (out.find(key) != out.end()) {
                TextPlace first = PlaceOf(s_, FirstKey(open, key));
                return Fail(keyAt, "duplicated key " + Quoted(key) + " (first at line " + std::to_string(first.line) +
                                       ", column " + std::to_string(first.column) + ")");
            }
            SkipSpace();
            if (AtEnd()) return FailEnd(" inside an object");
            if (Peek() != ':') return Fail(pos_, "expected ':' after the key " + Quoted(key));
            ++pos_;
            SkipSpace();
            Json value;
            if (!Value(value, depth)) return false;
            out.emplace(std::move(key), std::move(value));
            SkipSpace();
            if (AtEnd()) return FailEnd(" inside an object");
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == '}') {
                ++pos_;
                return true;
            }
            return Fail(pos_, "expected ',' or '}' after an object's member");
        }
    }

    // Where `key` first appears among the members of the object opening at `open`
    // (that part of the text has already been read once, so it reads again).
    std::size_t FirstKey(std::size_t open, const std::string& key) const {
        // A separate parser keeps this one's position and error as they are. The text up to the
        // repeat has passed once already, so ':' and ',' are stepped over unchecked, and the key
        // is sure to turn up before the text runs out.
        Parser p(s_);
        p.pos_ = open + 1;
        for (;;) {
            p.SkipSpace();
            std::size_t at = p.pos_;
            std::string k;
            if (!p.String(k) || k == key) return at;
            p.SkipSpace();
            ++p.pos_;  // ':'
            p.SkipSpace();
            Json skipped;
            if (!p.Value(skipped, 1)) return at;
            p.SkipSpace();
            ++p.pos_;  // ','
        }
    }

    bool Array(Json& out, int depth) {
        if (!Deeper(depth)) return false;
        ++pos_;
        out = Json::array();
        SkipSpace();
        if (Peek() == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipSpace();
            Json value;
            if (!Value(value, depth)) return false;
            out.push_back(std::move(value));
            SkipSpace();
            if (AtEnd()) return FailEnd(" inside an array");
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == ']') {
                ++pos_;
                return true;
            }
            return Fail(pos_, "expected ',' or ']' after an array's element");
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u" at pos_.
    bool CodeUnit(unsigned& unit) {
        if (pos_ + 4 > s_.size()) return FailEnd(" inside a \\u escape");
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            int h = Hex(s_[pos_ + static_cast<std::size_t>(i)]);
            if (h < 0) return Fail(pos_ + static_cast<std::size_t>(i), "expected four hex digits after \\u");
            unit = unit * 16 + static_cast<unsigned>(h);
        }
        pos_ += 4;
        return true;
    }

    // Picks the shortest form, one to four bytes, with six bits in each byte after the first:
    // 0x20AC becomes E2 82 AC. The caller has already ruled out surrogates, and a joined pair
    // cannot pass 0x10FFFF.
    static void AppendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool Escape(std::string& out) {
        const std::size_t at = pos_;  // the backslash
        ++pos_;
        if (AtEnd()) return FailEnd(" inside a string");
        char c = s_[pos_++];
        switch (c) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': {
                unsigned unit = 0;
                if (!CodeUnit(unit)) return false;
                if (unit >= 0xDC00 && unit <= 0xDFFF) return Fail(at, "a lone surrogate in a \\u escape");
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    unsigned low = 0;
                    if (s_.compare(pos_, 2, "\\u") != 0) return Fail(at, "a lone surrogate in a \\u escape");
                    pos_ += 2;
                    if (!CodeUnit(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return Fail(at, "a lone surrogate in a \\u escape");
                    // Each half carries ten bits of the amount above 0x10000. For D83D followed by
                    // DE00 that is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, unit);
                return true;
            }
            default: return Fail(at, "an unknown escape \\" + std::string(1, c) + " in a string");
        }
    }

    // One UTF-8 character of two to four bytes at pos_, checked for overlong
    // forms, surrogates and the end of Unicode.
    bool Utf8(std::string& out) {
        auto byte = [&](std::size_t i) -> unsigned { return static_cast<unsigned char>(s_[pos_ + i]); };
        const unsigned lead = byte(0);
        std::size_t n = 0;
        // lo and hi bound the second byte only. Under E0, a second byte below A0 would be an
        // overlong form of something under 0x800; under ED, above 9F would be a surrogate; under
        // F0, below 90 would fit three bytes; under F4, above 8F would pass 0x10FFFF. C0 and C1
        // can only start overlong forms, and so are not leads at all.
        unsigned lo = 0x80, hi = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            n = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            return Fail(pos_, "text that is not valid UTF-8");
        }
        if (pos_ + n > s_.size()) return Fail(pos_, "text that is not valid UTF-8");
        for (std::size_t i = 1; i < n; ++i) {
            unsigned b = byte(i);
            unsigned bl = i == 1 ? lo : 0x80, bh = i == 1 ? hi : 0xBF;
            if (b < bl || b > bh) return Fail(pos_, "text that is not valid UTF-8");
        }
        out.append(s_, pos_, n);
        pos_ += n;
        return true;
    }

    // The position must be on the opening quote, and ends just past the closing one. Text is
    // appended to out, so callers pass an empty string. Each pass copies a run of plain ASCII and
    // then handles what stopped it: a quote, a backslash, a control character or the lead of a
    // longer character.
    bool String(std::string& out) {
        ++pos_;  // the opening quote
        for (;;) {
            // Plain characters in one go.
            std::size_t run = pos_;
            while (run < s_.size()) {
                auto c = static_cast<unsigned char>(s_[run]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++run;
            }
            out.append(s_, pos_, run - pos_);
            pos_ = run;
            if (AtEnd()) return FailEnd(" inside a string");
            unsigned char c = Peek();
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c == '\\') {
                if (!Escape(out)) return false;
            } else if (c < 0x20) {
                return Fail(pos_, "a control character in a string (write it as an escape such as \\n or \\t)");
            } else if (!Utf8(out)) {
                return false;
            }
        }
    }

    bool Digits() {
        if (!(Peek() >= '0' && Peek() <= '9')) return false;
        while (Peek() >= '0' && Peek() <= '9') ++pos_;
        return true;
    }

    // Follows the JSON grammar by hand, then converts the collected token. Anything with a point
    // or an exponent becomes a double even if its value is whole, so 3.0 is not an integer to the
    // field readers; a plain 3 is.
    bool Number(Json& out) {
        const std::size_t start = pos_;
        bool negative = Peek() == '-';
        if (negative) ++pos_;
        if (Peek() == '0') {
            ++pos_;
            if (Peek() >= '0' && Peek() <= '9') return Fail(pos_, "a number cannot have a leading zero");
        } else if (!Digits()) {
            return Fail(pos_, "expected a digit in a number");
        }
        bool whole = true;
        if (Peek() == '.') {
            ++pos_;
            whole = false;
            if (!Digits()) return Fail(pos_, "expected a digit after the decimal point");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            whole = false;
            if (Peek() == '+' || Peek() == '-') ++pos_;
            if (!Digits()) return Fail(pos_, "expected a digit in the exponent");
        }
        const std::string token = s_.substr(start, pos_ - start);
        if (whole) {
            // Exact whole numbers: signed when negative, unsigned otherwise,
            // and a double only beyond 64 bits.
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (std::size_t i = negative ? 1 : 0; i < token.size(); ++i) {
                auto d = static_cast<std::uint64_t>(token[i] - '0');
                // Rearranged from magnitude * 10 + d > max so that the test cannot overflow. For
                // 18446744073709551616 the last step has magnitude 1844674407370955161 and d 6;
                // the limit is then 1844674407370955160, so it does not fit, while a last digit of
                // 5 just does.
                if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
                    fits = false;
                    break;
                }
                magnitude = magnitude * 10 + d;
            }
            if (fits && !negative) {
                out = magnitude;
                return true;
            }
            constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
            if (fits && magnitude <= kMinMagnitude) {
                // 2^63 has no positive int64 form, so the lowest value is given directly instead
                // of by negating. Anything lower goes on to the double below.
                out = magnitude == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(magnitude);
                return true;
            }
        }
        // The JSON library's own conversion: exact and independent of the locale.
        Json d = Json::parse(token, nullptr, false);
        if (!d.is_number() || !std::isfinite(d.get<double>())) {
            return Fail(start, "the number " + token + " is too large");
        }
        out = d.get<double>();
        return true;
    }

    static std::string Unescape(const std::string& seg) {
        std::string out;
        for (std::size_t i = 0; i < seg.size(); ++i) {
            // One pass from left to right, so ~01 becomes ~1 and not a slash. A '~' followed by
            // anything else is kept as it is.
            if (seg[i] == '~' && i + 1 < seg.size() && (seg[i + 1] == '0' || seg[i + 1] == '1')) {
                out += seg[i + 1] == '0' ? '~' : '/';
                ++i;
            } else {
                out += seg[i];
            }
        }
        return out;
    }

    // Starts on the container's opening bracket and, on success, stops on the child's first byte.
    // Members passed over are parsed in full and thrown away, since brackets or commas inside a
    // string would mislead a simpler scan.
    bool SeekChild(const std::string& seg) {
        if (Peek() == '{') {
            ++pos_;
            for (;;) {
                SkipSpace();
                if (Peek() != '"') return false;
                std::string key;
                if (!String(key)) return false;
                SkipSpace();
                if (Peek() != ':') return false;
                ++pos_;
                SkipSpace();
                if (key == seg) return true;
                Json skipped;
                if (!Value(skipped, 1)) return false;
                SkipSpace();
                if (Peek() != ',') return false;
                ++pos_;
            }
        }
        if (Peek() == '[') {
            // Nine digits at most, so stoul cannot overflow and throw; an empty step would make it
            // throw too.
            if (seg.empty() || seg.size() > 9 || seg.find_first_not_of("0123456789") != std::string::npos) return false;
            const std::size_t index = std::stoul(seg);
            ++pos_;
            for (std::size_t i = 0;; ++i) {
                SkipSpace();
                if (Peek() == ']') return false;
                if (i == index) return true;
                Json skipped;
                if (!Value(skipped, 1)) return false;
                SkipSpace();
                if (Peek() != ',') return false;
                ++pos_;
            }
        }
        return false;
    }

    // A reference, not a copy: the text must outlive the parser.
    const std::string& s_;
    std::size_t pos_ = 0;
    std::size_t deepest_ = 0;
    std::size_t errorAt_ = 0;
    std::string error_;
};

}  // namespace

std::string JsonTextError::ToString() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

bool ParseJsonText(const std::string& text, Json& out, JsonTextError& error) {
    Parser p(text);
    Json doc;
    if (!p.Document(doc)) {
        out = nullptr;
        TextPlace place = PlaceOf(text, p.errorAt());
        error = {place.line, place.column, p.error()};
        return false;
    }
    out = std::move(doc);
    return true;
}

TextPlace LocateJsonPointer(const std::string& text, const std::string& pointer) {
    Parser p(text);
    if (!p.Seek(pointer)) return {};
    return PlaceOf(text, p.pos());
}

TextPlace LocateJsonPointerNearest(const std::string& text, const std::string& pointer) {
    Parser p(text);
    const bool found = p.Seek(pointer);
    // A second parser finds the start of the whole value: if that is already the end, the text
    // holds only space and there is no place to give.
    Parser whole(text);
    whole.Seek("");
    if (whole.AtTextEnd()) return {};  // no value at all
    return PlaceOf(text, found ? p.pos() : p.deepest());
}

bool ReadDataFile(const std::string& path, std::string& out, std::string& why, std::size_t maxBytes) {
    if (ReadFileAtMost(path, maxBytes, out, why)) return true;
    // Relies on the wording ReadFileAtMost puts at the start of its message; if that text changes,
    // the addition quietly stops appearing.
    if (why.rfind("is larger", 0) == 0) why += ", the most a data file may hold";
    return false;
}

}  // namespace wobble
