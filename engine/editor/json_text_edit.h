// Editing a JSON text the way a person would: a value is changed where it is
// written and nothing else moves. Numbers that keep their value keep their
// spelling ("0.0" stays "0.0"), a changed number keeps the look of the one it
// replaces (a whole number written "2.0" where "1.0" stood), keys keep their
// order and a new key goes where a person would put it, and a new element of
// a list written one per line gets a line of its own at its siblings'
// indentation. Every change is a TextSplice, so it can be undone to the byte.
//
//   std::string text = ...;               // valid JSON (a scene that loaded)
//   std::vector<TextSplice> log;
//   JsonTextEditor ed(text, &log);
//   ed.Set("/objects/3/transform/position", Json::array({2.5, 0, 0}));
//   ed.InsertElement("/objects", 4, FormatJson(newObject));
//   for (auto it = log.rbegin(); it != log.rend(); ++it) RevertSplice(text, *it);  // back to the byte
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace wobble {

// One change of a text: at `offset`, `removed` (what stood there) became `inserted`.
struct TextSplice {
    std::size_t offset = 0;
    std::string removed;
    std::string inserted;
};
void ApplySplice(std::string& text, const TextSplice& s);
void RevertSplice(std::string& text, const TextSplice& s);

// A value in the house style of the level files: one line, ", " between
// items and ": " after keys, numbers as short as they read back exactly (a
// value that is exactly a float is written with the float's shortest digits).
std::string FormatJson(const nlohmann::json& value);
// One number; `like` is the token it replaces ("" for none): a whole value
// written where "1.0" stood is written "2.0".
std::string FormatNumber(const nlohmann::json& number, const std::string& like = "");

// Where each value of a JSON text sits in it.
class JsonTextTree {
public:
    enum class Kind { Object, Array, String, Number, Bool, Null };
    struct Node {
        Kind kind = Kind::Null;
        std::size_t begin = 0, end = 0;  // the value's text is [begin, end)
        std::vector<int> children;       // element or member values, in text order
        std::vector<std::string> keys;   // objects: the members' keys (decoded)
        std::vector<std::size_t> keyBegin;
    };

    // False when the text is not one JSON value (the editor only holds texts that loaded).
    bool Parse(const std::string& text);
    const Node& node(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
    int root() const { return nodes_.empty() ? -1 : 0; }
    // The node a JSON pointer names ("" is the root), or -1.
    int Find(const std::string& pointer) const;
    int Member(int object, const std::string& key) const;
    int MemberIndex(int object, const std::string& key) const;

private:
    bool Value(int depth);
    bool String(std::string* out);
    void SkipSpace();

    const std::string* text_ = nullptr;
    std::size_t pos_ = 0;
    std::vector<Node> nodes_;
};

// Edits a text in place through JSON pointers; each call reads the text
// afresh, so calls may follow one another freely. Every change is applied at
// once and appended to `log` (when given). Calls that name a value the text
// does not hold change nothing and return false.
class JsonTextEditor {
public:
    JsonTextEditor(std::string& text, std::vector<TextSplice>* log) : text_(text), log_(log) {}

    bool Has(const std::string& pointer);
    // The value at pointer, parsed (null when absent).
    nlohmann::json Get(const std::string& pointer);
    // The value's own text, as written.
    std::string Raw(const std::string& pointer);
    // Elements of the array at pointer (0 when it is not one).
    int Size(const std::string& pointer);
    // The leading white space of the line the value at pointer starts on.
    std::string IndentOf(const std::string& pointer);

    // Changes the value at pointer to `value` touching only what differs:
    // objects are merged (keys that `value` does not name are kept, new keys
    // go in by `keyOrder`), arrays of the same length element by element,
    // numbers of equal value keep their spelling. A missing last key is
    // inserted into its object (which must exist).
    bool Set(const std::string& pointer, const nlohmann::json& value, const std::vector<std::string>& keyOrder = {});
    // Inserts a member written `valueText` into the object at pointer, before
    // the first key that comes after `key` in keyOrder (keys keyOrder does not
    // name come last), else at the end.
    bool InsertMember(const std::string& object, const std::string& key, const std::string& valueText,
                      const std::vector<std::string>& keyOrder = {});
    // Inserts an element written `elementText` at `index` (the size appends).
    // A multi-line element is re-indented to its new siblings from `fromIndent`.
    bool InsertElement(const std::string& array, int index, const std::string& elementText,
                       const std::string& fromIndent = "");
    // Removes a member or an element with the separator that goes with it.
    bool Remove(const std::string& pointer);
    // Replaces the value's text as a whole.
    bool Replace(const std::string& pointer, const std::string& valueText);

private:
    void Splice(std::size_t offset, std::size_t length, std::string inserted);
    void Update(const JsonTextTree& tree, int node, const nlohmann::json& value, const std::vector<std::string>& keyOrder,
                std::vector<TextSplice>& out);
    std::size_t InsertMemberAt(const JsonTextTree& tree, int object, const std::string& key, const std::string& valueText,
                               const std::vector<std::string>& keyOrder, std::string& inserted);
    std::string LineIndent(std::size_t at) const;

    std::string& text_;
    std::vector<TextSplice>* log_;
};

// The pointer with one more step ("~" and "/" escaped).
std::string JsonPointerChild(const std::string& pointer, const std::string& key);
std::string JsonPointerChild(const std::string& pointer, int index);
// The pointer of the parent and the last step of a pointer ("" for the root).
std::string JsonPointerParent(const std::string& pointer);
std::string JsonPointerLast(const std::string& pointer);

}  // namespace wobble
