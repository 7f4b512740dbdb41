/*
 * Edits JSON text in place, so that spacing, key order and number spellings outside the edited
 * spots survive. JsonTextTree parses the text into nodes that hold byte offsets, pointers are
 * resolved to a node, and JsonTextEditor turns each change into splices on its text. Editing
 * methods parse afresh, because a splice makes earlier offsets stale. Set compares the new value
 * with the old text and touches just the parts that differ, while InsertMember, InsertElement,
 * Remove and Replace each make one splice. Every change goes through Splice, which also appends it
 * to the log when there is one.
 */
#include "engine/editor/json_text_edit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/scene_io/json_fields.h"

namespace wobble {

using Json = nlohmann::json;

// The offset counts in the text as it stood just before this splice, so a series has to be applied
// in the order it was made.
void ApplySplice(std::string& text, const TextSplice& s) { text.replace(s.offset, s.removed.size(), s.inserted); }

// Undoes ApplySplice by measuring the inserted text and putting the removed text back. A series
// has to be reverted last to first, since each offset assumes that the later splices are already
// gone.
void RevertSplice(std::string& text, const TextSplice& s) { text.replace(s.offset, s.inserted.size(), s.removed); }

namespace {

// Bounds the recursion in Value, so deeply nested text makes the parse fail instead of exhausting
// the stack.
constexpr int kMaxDepth = 256;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The shortest "%.*g" spelling of d that reads back as exactly d (as a float
// when `asFloat`).
std::string Shortest(double d, bool asFloat) {
    char buf[40];
    // Seventeen significant digits bring back any finite double, so the loop ends with an exact
    // spelling at the latest there. The float nearest 0.1 is 0.10000000149 as a double, yet with
    // asFloat it stops at "0.1", because strtof reads that as the same float.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof(buf), "%.*g", precision, d);
        if (asFloat ? std::strtof(buf, nullptr) == static_cast<float>(d) : std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

bool FloatExact(double d) {
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) return false;
    return static_cast<double>(static_cast<float>(d)) == d;
}

// True for a plain decimal such as "1.0". Spellings with an exponent don't count, so "1.5e3" gives
// false.
bool HasPoint(const std::string& token) {
    return token.find('.') != std::string::npos && token.find_first_of("eE") == std::string::npos;
}

// Splits a pointer into its unescaped steps: "/a~1b/0" gives "a/b" and "0". The empty pointer
// gives no steps, and so does one that doesn't start with a slash, which is why Find tests for
// that case first.
std::vector<std::string> PointerSteps(const std::string& pointer) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < pointer.size()) {
        if (pointer[i] != '/') return {};
        std::size_t j = pointer.find('/', i + 1);
        if (j == std::string::npos) j = pointer.size();
        std::string raw = pointer.substr(i + 1, j - i - 1), step;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] == '~' && k + 1 < raw.size()) {
                // "~1" stands for a slash and "~0" for a tilde. Both characters are consumed
                // together, so "~01" becomes "~1" and is not unescaped a second time.
                step += raw[k + 1] == '1' ? '/' : '~';
                ++k;
            } else {
                step += raw[k];
            }
        }
        out.push_back(step);
        i = j;
    }
    return out;
}

// Moves every line after the first from one indentation to another.
std::string Reindent(const std::string& text, const std::string& from, const std::string& to) {
    // The first line is left alone because it lands after indentation or a bracket that the caller
    // has already placed.
    if (from == to || text.find('\n') == std::string::npos) return text;
    std::string out;
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!first) {
            if (line.compare(0, from.size(), from) == 0) {
                line = to + line.substr(from.size());
            } else if (from.size() < to.size()) {
                // A line that lacks the old indentation is still moved right by the difference
                // when the new one is longer. When the new one is shorter, such a line stays as it
                // is.
                line = to.substr(from.size()) + line;
            }
        }
        out += line;
        first = false;
        if (nl == std::string::npos) break;
        out += '\n';
        start = nl + 1;
    }
    return out;
}

}  // namespace

// Spells a number for the file, taking from `like`, the old token, whether whole numbers carry a
// decimal point.
std::string FormatNumber(const Json& number, const std::string& like) {
    std::string out;
    if (number.is_number_integer()) {
        out = number.dump();
    } else {
        double d = number.get<double>();
        // Whole values are written out in digits, since the shortest %g spelling of 100000 would
        // be "1e+05". Below 1e15 a double holds whole numbers exactly, so "%.0f" loses nothing.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
            char buf[32];
            // Negative zero compares equal to 0.0 and is replaced by it, so "-0" is never written.
            std::snprintf(buf, sizeof(buf), "%.0f", d == 0.0 ? 0.0 : d);
            out = buf;
        } else {
            out = Shortest(d, FloatExact(d));
        }
    }
    // Replacing "1.0" by 2 gives "2.0", and replacing "1" by 2 gives "2". Integers get the point
    // too, which keeps a field's style steady.
    if (HasPoint(like) && out.find_first_of(".eE") == std::string::npos) out += ".0";
    return out;
}

// Writes a value on one line with a space after each comma and colon. It recurses by hand instead
// of calling dump on the whole value so that nested numbers go through FormatNumber as well.
std::string FormatJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            std::string out = "{";
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ", ";
                first = false;
                // The replace handler substitutes invalid UTF-8, where the default handler would
                // throw.
                out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " + FormatJson(it.value());
            }
            return out + "}";
        }
        case Json::value_t::array: {
            std::string out = "[";
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) out += ", ";
                out += FormatJson(value[i]);
            }
            return out + "]";
        }
        case Json::value_t::number_float:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return FormatNumber(value);
        default: return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

// --- the tree ---

void JsonTextTree::SkipSpace() {
    const std::string& s = *text_;
    while (pos_ < s.size() && IsSpace(s[pos_])) ++pos_;
}

// Reads a string starting at the opening quote and leaves pos_ just past the closing one. With a
// null `out` it merely skips the string.
bool JsonTextTree::String(std::string* out) {
    const std::string& s = *text_;
    const std::size_t start = pos_;
    if (pos_ >= s.size() || s[pos_] != '"') return false;
    ++pos_;
    bool escaped = false;
    while (pos_ < s.size() && s[pos_] != '"') {
        // The character after a backslash is stepped over unseen, so an escaped quote doesn't end
        // the string. The escapes are decoded further down, and just when the caller wants the
        // text.
        if (s[pos_] == '\\') {
            escaped = true;
            ++pos_;
        }
        ++pos_;
    }
    // A backslash at the very end can carry pos_ one past the size, hence the comparison with >=.
    if (pos_ >= s.size()) return false;
    ++pos_;
    if (out != nullptr) {
        if (!escaped) {
            *out = s.substr(start + 1, pos_ - start - 2);
        } else {
            Json j = Json::parse(s.begin() + static_cast<std::ptrdiff_t>(start), s.begin() + static_cast<std::ptrdiff_t>(pos_),
                                 nullptr, false);
            if (!j.is_string()) return false;
            *out = j.get<std::string>();
        }
    }
    return true;
}

// Parses one value and its descendants, appending a node for each. A parent's node is added before
// its children's, so the outermost value is node 0. On failure, half-filled nodes stay behind and
// Parse clears them.
bool JsonTextTree::Value(int depth) {
    if (depth > kMaxDepth) return false;
    const std::string& s = *text_;
    SkipSpace();
    if (pos_ >= s.size()) return false;
    // The node is remembered by index because parsing children grows nodes_ and may move its
    // storage. A reference held across the recursive call would dangle.
    const int self = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    nodes_.back().begin = pos_;
    const char c = s[pos_];
    Kind kind = Kind::Null;
    if (c == '{' || c == '[') {
        const bool object = c == '{';
        kind = object ? Kind::Object : Kind::Array;
        ++pos_;
        SkipSpace();
        const char close = object ? '}' : ']';
        if (pos_ < s.size() && s[pos_] == close) {
            ++pos_;
        } else {
            for (;;) {
                SkipSpace();
                if (object) {
                    std::size_t keyAt = pos_;
                    std::string key;
                    if (!String(&key)) return false;
                    SkipSpace();
                    if (pos_ >= s.size() || s[pos_] != ':') return false;
                    ++pos_;
                    // keys, keyBegin and children grow in step, so one index serves all three. The
                    // key's offset is kept because inserting or removing a member works from the
                    // key, not from the value.
                    nodes_[static_cast<std::size_t>(self)].keys.push_back(std::move(key));
                    nodes_[static_cast<std::size_t>(self)].keyBegin.push_back(keyAt);
                }
                // The child's node will be the next one appended, so its index is known before the
                // recursive call.
                const int child = static_cast<int>(nodes_.size());
                if (!Value(depth + 1)) return false;
                nodes_[static_cast<std::size_t>(self)].children.push_back(child);
                SkipSpace();
                if (pos_ >= s.size()) return false;
                if (s[pos_] == ',') {
                    ++pos_;
                    // After a comma another element must follow, so "[1,]" fails when Value meets
                    // the bracket.
                    continue;
                }
                if (s[pos_] != close) return false;
                ++pos_;
                break;
            }
        }
    } else if (c == '"') {
        kind = Kind::String;
        if (!String(nullptr)) return false;
    } else if (c == 't' || c == 'f' || c == 'n') {
        kind = c == 'n' ? Kind::Null : Kind::Bool;
        while (pos_ < s.size() && s[pos_] >= 'a' && s[pos_] <= 'z') ++pos_;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
        kind = Kind::Number;
        // This finds where the number ends. Its value is read later from the text between the
        // node's offsets.
        while (pos_ < s.size() && (std::isdigit(static_cast<unsigned char>(s[pos_])) || s[pos_] == '-' || s[pos_] == '+' ||
                                   s[pos_] == '.' || s[pos_] == 'e' || s[pos_] == 'E')) {
            ++pos_;
        }
    } else {
        return false;
    }
    nodes_[static_cast<std::size_t>(self)].kind = kind;
    nodes_[static_cast<std::size_t>(self)].end = pos_;
    return true;
}

// Returns true when the text holds exactly one value with nothing but white space around it. On
// failure the tree is left empty. The nodes store offsets and not text, so they describe the
// string only as long as it is unchanged.
bool JsonTextTree::Parse(const std::string& text) {
    text_ = &text;
    pos_ = 0;
    nodes_.clear();
    // A UTF-8 byte order mark is skipped but not cut off, so the offsets still count from the
    // start of the full text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    bool ok = Value(0);
    SkipSpace();
    if (!ok || pos_ != text.size()) {
        nodes_.clear();
        return false;
    }
    return true;
}

// Gives the position among the object's members, or -1 for a missing key, a negative node or a
// node that is not an object. With duplicate keys the first one wins.
int JsonTextTree::MemberIndex(int object, const std::string& key) const {
    if (object < 0 || node(object).kind != Kind::Object) return -1;
    const Node& n = node(object);
    for (std::size_t i = 0; i < n.keys.size(); ++i) {
        if (n.keys[i] == key) return static_cast<int>(i);
    }
    return -1;
}

// Unlike MemberIndex, this gives the node index of the member's value, ready for node().
int JsonTextTree::Member(int object, const std::string& key) const {
    int i = MemberIndex(object, key);
    return i < 0 ? -1 : node(object).children[static_cast<std::size_t>(i)];
}

// Walks from the root one step at a time and returns a node index, or -1 as soon as a step doesn't
// fit. The empty pointer names the root.
int JsonTextTree::Find(const std::string& pointer) const {
    int at = root();
    if (!pointer.empty() && pointer[0] != '/') return -1;
    for (const std::string& step : PointerSteps(pointer)) {
        if (at < 0) return -1;
        const Node& n = node(at);
        if (n.kind == Kind::Object) {
            at = Member(at, step);
        } else if (n.kind == Kind::Array) {
            // Nine digits at most keep the index within an int and stoul from throwing. The same
            // test rejects "-" and negative indices.
            if (step.empty() || step.size() > 9 || step.find_first_not_of("0123456789") != std::string::npos) return -1;
            std::size_t i = std::stoul(step);
            at = i < n.children.size() ? n.children[i] : -1;
        } else {
            return -1;
        }
    }
    return at;
}

// --- pointers ---

std::string JsonPointerChild(const std::string& pointer, const std::string& key) { return pointer + "/" + EscapePointerStep(key); }

// Digits need no escaping, so the index is appended directly.
std::string JsonPointerChild(const std::string& pointer, int index) { return pointer + "/" + std::to_string(index); }

// Cuts at the last slash: "/a/b" gives "/a", and "/a" gives "", the root. A slash inside a key is
// written "~1", so it can't be mistaken for a separator.
std::string JsonPointerParent(const std::string& pointer) {
    std::size_t slash = pointer.rfind('/');
    return slash == std::string::npos ? std::string() : pointer.substr(0, slash);
}

// The step comes back unescaped, ready to compare with the decoded keys in the tree.
std::string JsonPointerLast(const std::string& pointer) {
    std::vector<std::string> steps = PointerSteps(pointer);
    return steps.empty() ? std::string() : steps.back();
}

// --- the editor ---

void JsonTextEditor::Splice(std::size_t offset, std::size_t length, std::string inserted) {
    TextSplice s{offset, text_.substr(offset, length), std::move(inserted)};
    // An edit that changes nothing leaves no entry in the log.
    if (s.removed == s.inserted) return;
    ApplySplice(text_, s);
    // The move has to come last, because ApplySplice still reads the inserted text.
    if (log_ != nullptr) log_->push_back(std::move(s));
}

std::string JsonTextEditor::LineIndent(std::size_t at) const {
    // The search starts one before `at`, so a newline at that very position doesn't count as the
    // start of its line.
    std::size_t lineStart = text_.rfind('\n', at == 0 ? 0 : at - 1);
    lineStart = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
    std::size_t end = lineStart;
    while (end < text_.size() && (text_[end] == ' ' || text_[end] == '\t')) ++end;
    return text_.substr(lineStart, end - lineStart);
}

bool JsonTextEditor::Has(const std::string& pointer) {
    JsonTextTree tree;
    return tree.Parse(text_) && tree.Find(pointer) >= 0;
}

// Returns the value's text exactly as written, or an empty string when the text doesn't parse or
// the pointer finds nothing. A value found is never empty, so the two cases can't be confused.
std::string JsonTextEditor::Raw(const std::string& pointer) {
    JsonTextTree tree;
    if (!tree.Parse(text_)) return {};
    int n = tree.Find(pointer);
    if (n < 0) return {};
    return text_.substr(tree.node(n).begin, tree.node(n).end - tree.node(n).begin);
}

// A missing value and a written null both come back as null; Has tells them apart.
Json JsonTextEditor::Get(const std::string& pointer) {
    std::string raw = Raw(pointer);
    if (raw.empty()) return nullptr;
    return Json::parse(raw, nullptr, false);
}

// Counts array elements. An object, a missing value and unparsable text all give 0.
int JsonTextEditor::Size(const std::string& pointer) {
    JsonTextTree tree;
    if (!tree.Parse(text_)) return 0;
    int n = tree.Find(pointer);
    if (n < 0 || tree.node(n).kind != JsonTextTree::Kind::Array) return 0;
    return static_cast<int>(tree.node(n).children.size());
}

std::string JsonTextEditor::IndentOf(const std::string& pointer) {
    JsonTextTree tree;
    if (!tree.Parse(text_)) return {};
    int n = tree.Find(pointer);
    return n < 0 ? std::string() : LineIndent(tree.node(n).begin);
}

// Collects the splices that turn a node's text into `value` without touching text_, so the offsets
// in the tree hold for the whole walk. Object members that `value` doesn't mention are kept, so
// this merges rather than replaces.
void JsonTextEditor::Update(const JsonTextTree& tree, int node, const Json& value, const std::vector<std::string>& keyOrder,
                            std::vector<TextSplice>& out) {
    const JsonTextTree::Node& n = tree.node(node);
    const std::string old = text_.substr(n.begin, n.end - n.begin);
    auto replace = [&](std::string inserted) {
        if (inserted != old) out.push_back({n.begin, old, std::move(inserted)});
    };
    using K = JsonTextTree::Kind;
    if (n.kind == K::Number && value.is_number()) {
        double was = std::strtod(old.c_str(), nullptr);
        double now = value.get<double>();
        // A float field that read "0.1" comes back as 0.10000000149; both are the same float, so
        // the text stays "0.1". Integers must match exactly: 16777217 and 16777216 are one float,
        // but a change between them has to be written.
        bool same = was == now || (!value.is_number_integer() && FloatExact(now) && static_cast<float>(was) == static_cast<float>(now));
        if (!same) replace(FormatNumber(value, old));
        return;
    }
    // With equal lengths each element is compared on its own, which keeps the layout of the list.
    // A different length falls through to the end, where the whole array is rewritten on one line.
    if (n.kind == K::Array && value.is_array() && value.size() == n.children.size()) {
        for (std::size_t i = 0; i < value.size(); ++i) Update(tree, n.children[i], value[i], keyOrder, out);
        return;
    }
    if (n.kind == K::Object && value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            int child = tree.Member(node, it.key());
            if (child >= 0) {
                Update(tree, child, it.value(), keyOrder, out);
            } else {
                std::string inserted;
                std::size_t at = InsertMemberAt(tree, node, it.key(), FormatJson(it.value()), keyOrder, inserted);
                out.push_back({at, "", inserted});
            }
        }
        return;
    }
    // Reached when the kinds differ, for strings, bools and null, and for arrays of another
    // length. Comparing parsed values keeps a string that is just escaped differently from being
    // rewritten.
    Json was = Json::parse(old, nullptr, false);
    if (was != value) replace(FormatJson(value));
}

// Creates the last step of the pointer when it is missing and its parent is an object. It adds no
// array elements and no missing parents; those return false. When the value is already there it
// returns true and changes nothing.
bool JsonTextEditor::Set(const std::string& pointer, const Json& value, const std::vector<std::string>& keyOrder) {
    JsonTextTree tree;
    if (!tree.Parse(text_)) return false;
    int n = tree.Find(pointer);
    if (n < 0) {
        if (pointer.empty()) return false;
        int parent = tree.Find(JsonPointerParent(pointer));
        if (parent < 0 || tree.node(parent).kind != JsonTextTree::Kind::Object) return false;
        return InsertMember(JsonPointerParent(pointer), JsonPointerLast(pointer), FormatJson(value), keyOrder);
    }
    std::vector<TextSplice> splices;
    Update(tree, n, value, keyOrder, splices);
    // From the back, so each offset still holds when it is applied; two new
    // members at the same place go in in order.
    std::stable_sort(splices.begin(), splices.end(), [](const TextSplice& a, const TextSplice& b) { return a.offset > b.offset; });
    for (std::size_t i = 0; i < splices.size();) {
        std::size_t j = i;
        std::string inserted;
        // An empty removed text marks an insertion, since a replaced value has at least one
        // character. Insertions at one offset are joined first, because applied singly each would
        // land in front of the one before. Adding b and c to {"a": 1} inserts `, "b": 2, "c": 3`
        // after the 1.
        while (j < splices.size() && splices[j].offset == splices[i].offset && splices[j].removed.empty()) {
            inserted += splices[j].inserted;
            ++j;
        }
        if (j > i) {
            Splice(splices[i].offset, 0, inserted);
            i = j;
        } else {
            Splice(splices[i].offset, splices[i].removed.size(), splices[i].inserted);
            ++i;
        }
    }
    return true;
}

// Works out where a new member goes and the text to put there, comma included, but changes nothing
// itself. Update can therefore gather several insertions against one tree.
std::size_t JsonTextEditor::InsertMemberAt(const JsonTextTree& tree, int object, const std::string& key,
                                           const std::string& valueText, const std::vector<std::string>& keyOrder,
                                           std::string& inserted) {
    const JsonTextTree::Node& n = tree.node(object);
    const std::string member = Json(key).dump() + ": " + valueText;
    if (n.children.empty()) {
        inserted = member;
        return n.begin + 1 + (n.end - n.begin - 2);  // just before '}' (any white space inside stays)
    }
    // Keys not listed in keyOrder rank after all the listed ones.
    auto rank = [&](const std::string& k) {
        auto it = std::find(keyOrder.begin(), keyOrder.end(), k);
        return it == keyOrder.end() ? keyOrder.size() : static_cast<std::size_t>(it - keyOrder.begin());
    };
    std::size_t before = n.keys.size();  // insert before this member
    const std::size_t mine = rank(key);
    // A listed key goes before the first member that ranks higher. With the order a, b, c and the
    // members a and c, b has rank 1 and c rank 2, so b goes before c. An unlisted key goes to the
    // end.
    if (mine < keyOrder.size()) {
        for (std::size_t i = 0; i < n.keys.size(); ++i) {
            if (rank(n.keys[i]) > mine) {
                before = i;
                break;
            }
        }
    }
    // One member a line when the first member starts a line of its own.
    const std::size_t firstKey = n.keyBegin.front();
    const bool multiline = text_.find('\n', n.begin) < firstKey;
    if (before < n.keys.size()) {
        const std::size_t at = n.keyBegin[before];
        // The new member takes over the indentation already in front of the old one, so the old
        // one needs a new line and indentation of its own.
        inserted = multiline ? member + ",\n" + LineIndent(at) : member + ", ";
        return at;
    }
    const std::size_t lastKey = n.keyBegin.back();
    const std::size_t at = tree.node(n.children.back()).end;
    // The comma goes directly after the last value, which leaves the line break before the closing
    // brace where it was.
    inserted = multiline ? ",\n" + LineIndent(lastKey) + member : ", " + member;
    return at;
}

// Refuses a key that is already there, so no duplicate arises. valueText goes in as given and has
// to be valid JSON.
bool JsonTextEditor::InsertMember(const std::string& object, const std::string& key, const std::string& valueText,
                                  const std::vector<std::string>& keyOrder) {
    JsonTextTree tree;
    if (!tree.Parse(text_)) return false;
    int n = tree.Find(object);
    if (n < 0 || tree.node(n).kind != JsonTextTree::Kind::Object || tree.MemberIndex(n, key) >= 0) return false;
    std::string inserted;
    std::size_t at = InsertMemberAt(tree, n, key, valueText, keyOrder, inserted);
    Splice(at, 0, inserted);
    return true;
}

// Inserts before the element at `index`, or appends when `index` equals the count. fromIndent is
// the indentation that elementText was written with, so its later lines can be moved to fit the
// new place.
bool JsonTextEditor::InsertElement(const std::string& array, int index, const std::string& elementText,
                                   const std::string& fromIndent) {
    JsonTextTree tree;
    if (!tree.Parse(text_)) return false;
    int a = tree.Find(array);
    if (a < 0 || tree.node(a).kind != JsonTextTree::Kind::Array) return false;
    const JsonTextTree::Node& n = tree.node(a);
    const int count = static_cast<int>(n.children.size());
    if (index < 0 || index > count) return false;
    if (count == 0) {
        // An empty list becomes one element a line, one step in from the line it opens on.
        const std::string outer = LineIndent(n.begin);
        const std::string inner = outer + "  ";
        Splice(n.begin, n.end - n.begin, "[\n" + inner + Reindent(elementText, fromIndent, inner) + "\n" + outer + "]");
        return true;
    }
    const std::size_t first = tree.node(n.children.front()).begin;
    bool multiline = text_.find('\n', n.begin) < first;
    // When the first element shares the bracket's line, a line break between the first two still
    // makes the list count as multiline.
    if (!multiline && count > 1) {
        const std::size_t second = tree.node(n.children[1]).begin;
        multiline = text_.find('\n', tree.node(n.children[0]).end) < second;
    }
    if (index < count) {
        const std::size_t at = tree.node(n.children[static_cast<std::size_t>(index)]).begin;
        const std::string indent = LineIndent(at);
        std::string element = multiline ? Reindent(elementText, fromIndent, indent) : elementText;
        // Inserting 0 at the front of a list with 1 alone on a line indented by two puts "0", a
        // comma, a newline and two spaces before the 1. The 0 gets the old indentation and the 1
        // the new.
        Splice(at, 0, element + (multiline ? ",\n" + indent : std::string(", ")));
        return true;
    }
    const JsonTextTree::Node& last = tree.node(n.children.back());
    const std::string indent = LineIndent(last.begin);
    std::string element = multiline ? Reindent(elementText, fromIndent, indent) : elementText;
    Splice(last.end, 0, (multiline ? ",\n" + indent : std::string(", ")) + element);
    return true;
}

// Removes a member or an element together with one comma, so the rest stays valid JSON. The root
// can't be removed.
bool JsonTextEditor::Remove(const std::string& pointer) {
    JsonTextTree tree;
    if (!tree.Parse(text_) || pointer.empty()) return false;
    int parent = tree.Find(JsonPointerParent(pointer));
    if (parent < 0) return false;
    const JsonTextTree::Node& p = tree.node(parent);
    int index = -1;
    if (p.kind == JsonTextTree::Kind::Object) {
        index = tree.MemberIndex(parent, JsonPointerLast(pointer));
    } else if (p.kind == JsonTextTree::Kind::Array) {
        const std::string last = JsonPointerLast(pointer);
        if (last.empty() || last.find_first_not_of("0123456789") != std::string::npos || last.size() > 9) return false;
        index = static_cast<int>(std::stoul(last));
        if (index >= static_cast<int>(p.children.size())) index = -1;
    }
    if (index < 0) return false;
    const bool object = p.kind == JsonTextTree::Kind::Object;
    // A member starts at its key and an element at its value; both end where the value ends.
    auto start = [&](int i) { return object ? p.keyBegin[static_cast<std::size_t>(i)] : tree.node(p.children[static_cast<std::size_t>(i)]).begin; };
    auto end = [&](int i) { return tree.node(p.children[static_cast<std::size_t>(i)]).end; };
    const int count = static_cast<int>(p.children.size());
    std::size_t from = 0, to = 0;
    if (count == 1) {
        // With no neighbour there is no comma to take, so everything between the brackets goes and
        // "{}" or "[]" is left.
        from = p.begin + 1;
        to = p.end - 1;
    } else if (index > 0) {
        // Cutting from the end of the previous value takes the comma and white space before this
        // one: [1, 2, 3] without index 1 becomes [1, 3].
        from = end(index - 1);
        to = end(index);
    } else {
        // The first one has no comma before it, so the cut runs up to the next start: [1, 2, 3]
        // becomes [2, 3], and the indentation in front of the first serves the second.
        from = start(0);
        to = start(1);
    }
    Splice(from, to - from, "");
    return true;
}

// Swaps the whole value for valueText as given. Unlike Set, it neither compares nor keeps the old
// value's layout, and it doesn't create a missing member.
bool JsonTextEditor::Replace(const std::string& pointer, const std::string& valueText) {
    JsonTextTree tree;
    if (!tree.Parse(text_)) return false;
    int n = tree.Find(pointer);
    if (n < 0) return false;
    Splice(tree.node(n).begin, tree.node(n).end - tree.node(n).begin, valueText);
    return true;
}

}  // namespace wobble
