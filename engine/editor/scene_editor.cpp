/*
 * Edits a scene as text and shows the result by loading it again. An operation opens a Change,
 * which splices the open scene's JSON at once; Commit then has the engine validate and load the
 * whole text, and either records the splices as an undo step or takes them back. Each build fills
 * a record that Reindex turns into entries, which tie live objects to the place in the data that
 * made them and to the pose written there. The selection is held as keys (a scene node and a path
 * of names below it) and not as objects, because a build replaces the objects. Edits to a prefab's
 * insides go into the instance's overrides, so the scene file is the one that changes.
 */
#include "engine/editor/scene_editor.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/core/data_path.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/mat4.h"
#include "engine/runtime/engine.h"
#include "engine/scene_io/json_fields.h"
#include "engine/scene_io/json_text.h"
#include "engine/settings/file_storage.h"

namespace wobble {

using Json = nlohmann::json;

namespace {

// Where a key goes among its siblings, as the level files order them: an
// object's own keys, then a transform's parts (never mixed with them).
const std::vector<std::string> kKeyOrder = {"prefab",   "path",     "name",     "id",       "active",
                                            "layer",    "transform", "components", "overrides", "children",
                                            "position", "rotation", "scale"};

// Numbers the editor works out itself are written to a hundred-thousandth
// of a unit: no "23.0000019" from float arithmetic.
double Tidy(float v) {
    // Rounded in double: a float cannot hold most values with five decimals exactly, and the
    // division would bring the noise back.
    double d = std::round(static_cast<double>(v) * 1e5) / 1e5;
    // A tiny negative such as -0.000001 rounds to -0.0, which compares equal to zero; returning a
    // plain 0.0 keeps a minus sign out of the file.
    return d == 0.0 ? 0.0 : d;
}

Json Vec(const Vec3& v) { return Json::array({Tidy(v.x), Tidy(v.y), Tidy(v.z)}); }

// Brings an angle into (-180, 180]: 270 becomes -90, and both -180 and 540 become 180. fmod leaves
// a value between -360 and 360 with the sign of the input, so one turn added or taken away is
// enough.
float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

// Compares axis by axis, not by distance; the tolerance is absolute, in the units of the vectors.
bool Near(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// Steps of a JSON pointer as numbers where they are indices (for document order).
std::vector<std::string> Steps(const std::string& pointer) {
    // "/objects/3/name" gives "objects", "3", "name". The steps stay strings, escapes included;
    // DocumentOrder turns the indices into numbers. The root pointer "" gives no steps.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < pointer.size()) {
        std::size_t j = pointer.find('/', i + 1);
        if (j == std::string::npos) j = pointer.size();
        out.push_back(pointer.substr(i + 1, j - i - 1));
        i = j;
    }
    return out;
}

// Nine digits at the most, so that stoul cannot overflow and the result, and one more than it,
// fits an int.
bool IsIndex(const std::string& s) {
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

// Whether a comes before b in the document (a parent before its children).
bool DocumentOrder(const std::string& a, const std::string& b) {
    std::vector<std::string> sa = Steps(a), sb = Steps(b);
    for (std::size_t i = 0; i < sa.size() && i < sb.size(); ++i) {
        if (sa[i] == sb[i]) continue;
        // Compared as numbers, since as strings "10" would come before "2" and the edits that work
        // from the end of the document would take the wrong one first.
        if (IsIndex(sa[i]) && IsIndex(sb[i])) return std::stoul(sa[i]) < std::stoul(sb[i]);
        return sa[i] < sb[i];
    }
    // One pointer is the start of the other here (or they are equal), and the shorter one is the
    // parent.
    return sa.size() < sb.size();
}

// The slash after the common part matters: without it "/objects/10" would count as inside
// "/objects/1". A node is not inside itself.
bool Inside(const std::string& node, const std::string& ancestor) {
    return node.size() > ancestor.size() && node.compare(0, ancestor.size(), ancestor) == 0 && node[ancestor.size()] == '/';
}

// `path` after the element at `removed` left its array: later siblings (and
// what is inside them) move up one.
std::string AfterRemoval(const std::string& path, const std::string& removed) {
    const std::string array = JsonPointerParent(removed);
    const std::string last = JsonPointerLast(removed);
    if (!IsIndex(last) || !Inside(path, array)) return path;
    const std::size_t at = array.size() + 1;
    std::size_t end = path.find('/', at);
    std::string step = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // With "/objects/2" removed, "/objects/5/children/0" becomes "/objects/4/children/0". Earlier
    // siblings stay, and so does a path to the removed element itself, which the caller must not
    // go on using.
    if (!IsIndex(step) || std::stoul(step) <= std::stoul(last)) return path;
    return array + "/" + std::to_string(std::stoul(step) - 1) + (end == std::string::npos ? "" : path.substr(end));
}

// `path` after an element went into `array` at `index`.
std::string AfterInsertion(const std::string& path, const std::string& array, int index) {
    if (!Inside(path, array)) return path;
    const std::size_t at = array.size() + 1;
    std::size_t end = path.find('/', at);
    std::string step = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The element that stood at `index` moves too: after an insertion at 2, "/objects/2" is
    // "/objects/3". An insertion at the end moves nothing.
    if (!IsIndex(step) || static_cast<int>(std::stoul(step)) < index) return path;
    return array + "/" + std::to_string(std::stoul(step) + 1) + (end == std::string::npos ? "" : path.substr(end));
}

// Looks through arrays and records down to their innermost fields, so an array of records with a
// single object reference in them counts. WriteOneLiveField refuses to write such fields.
bool HasReferences(const FieldType& t) {
    switch (t.kind) {
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::Binding: return true;
        case FieldKind::Array: return HasReferences(*static_cast<const ArrayType&>(t).element);
        case FieldKind::Record: {
            const RecordTable* table = static_cast<const RecordType&>(t).table;
            if (table == nullptr) return false;
            for (const FieldInfo& f : table->fields) {
                if (HasReferences(*f.type)) return true;
            }
            return false;
        }
        default: return false;
    }
}

// Looks the component up by its run-time class, not by the static type Component. Null means the
// registry does not know the class, and callers must check for it.
const ComponentTypeInfo* InfoOf(const Component& c) { return ComponentRegistry::Instance().Find(std::type_index(typeid(c))); }

// A slash is refused because names are joined with slashes into the paths that selection keys and
// overrides are found by.
bool GoodName(const std::string& name, std::string& error) {
    if (name.empty() || name.size() > 100 || name.find('/') != std::string::npos || name.front() == ' ' || name.back() == ' ') {
        error = "a name must be 1 to 100 characters, without '/' or spaces at its ends, got " + Quoted(name);
        return false;
    }
    for (char c : name) {
        // char may be signed, and then the bytes of a UTF-8 letter are negative; without the cast
        // they would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            error = "a name may not hold control characters";
            return false;
        }
    }
    return true;
}

}  // namespace

// One edit under way: every splice it made, so it can be taken back whole.
struct SceneEditor::Change {
    // The editor keeps a reference to the text and a pointer to `splices`, so a Change stays where
    // it was made and the text must outlive it. Splices reach the text at once: until Commit runs,
    // the text is ahead of the scene that was built from it.
    Change(std::string& text, std::string label) : label(std::move(label)), ed(text, &splices) {}
    std::string label;
    // In the order they were applied. Each offset holds for the text the earlier ones left, so
    // taking them back goes from the last to the first.
    std::vector<TextSplice> splices;
    JsonTextEditor ed;
    // Keys as they read in the edited text, not in the text before it. Left empty with `selects`
    // set, it clears the selection, as Delete does.
    std::vector<SelectionKey> after;
    bool selects = false;  // `after` is the selection once done
};

SceneEditor::SceneEditor(Engine& engine, std::string dataDir) : engine_(engine), dataDir_(std::move(dataDir)) {}

// The engine is handed a pointer to record_, which must not outlive this object.
SceneEditor::~SceneEditor() { engine_.SetBuildRecord(nullptr); }

// A bad index or an unreadable file returns before any member changes, so the scene that was open
// stays open. Once the text is read the new scene takes its place, even if it then fails to build:
// the text is kept and the error says why.
bool SceneEditor::Open(int index, std::string& error, const std::string* newText) {
    const SceneList& list = engine_.sceneList();
    if (index < 0 || index >= list.count()) {
        error = "scene " + std::to_string(index) + " is not in the scene list";
        return false;
    }
    std::string text;
    const std::string file = list.scenes[static_cast<std::size_t>(index)].file;
    if (newText != nullptr) {
        text = *newText;
    } else {
        std::string why;
        if (!ReadDataFile(dataDir_ + "/" + file, text, why)) {
            error = file + " " + why;
            return false;
        }
    }
    index_ = index;
    file_ = file;
    text_ = text;
    // Empty says that no file stands behind this text yet; AdoptDiskText tests for it.
    saved_ = newText != nullptr ? std::string() : text;
    // Steps hold offsets into the text they were made on, so they mean nothing in another one.
    history_.Clear();
    selection_.clear();
    return Build(error);
}

// Two stages: validation, which can refuse the text with the world still as it was, then the load,
// which replaces the world. worldTouched_ tells Commit which stage failed. With `text` given, that
// text is built and text_ is not changed.
bool SceneEditor::Build(std::string& error, const std::string* text) {
    const std::string& built = text != nullptr ? *text : text_;
    LoadError le;
    worldTouched_ = false;
    if (!engine_.ValidateSceneText(index_, built, le)) {
        error = le.ToString();
        return false;
    }
    // Set before the load, not after it, because a load that fails half way has changed the world
    // as well.
    worldTouched_ = true;
    engine_.SetSceneText(index_, built);
    record_.clear();
    // The record is attached for this one load and taken off right after, so it holds what the
    // data made and not what the scene creates later while it runs.
    engine_.SetBuildRecord(&record_);
    std::string why;
    bool ok = engine_.world().LoadSceneNow(index_, why);
    engine_.SetBuildRecord(nullptr);
    // Done after a failed load too: the old entries describe objects of the scene that was
    // replaced.
    Reindex();
    ++builds_;
    if (!ok) error = why;
    return ok;
}

bool SceneEditor::Rebuild(std::string& error) { return Build(error); }

// Runs a text other than the one being edited, for instance what TextWithPlayerAt gives. The
// edited text, its history and the selection stay as they are, so Rebuild brings the edited scene
// back.
bool SceneEditor::BuildFrom(const std::string& text, std::string& error) { return Build(error, &text); }

void SceneEditor::Reindex() {
    entries_.clear();
    byObject_.clear();
    for (const BuiltObject& b : record_) {
        entries_.push_back({Ref<GameObject>(b.object), b.file, b.path, b.position, b.rotation, b.scale});
    }
    // The map holds positions in entries_, so it is filled once the vector has stopped growing and
    // must be rebuilt whenever entries_ changes.
    for (std::size_t i = 0; i < entries_.size(); ++i) byObject_[entries_[i].object.get()] = i;
    record_.clear();
}

// Takes a text that changed on disk. Unsaved edits to a scene that has a file win, and the answer
// is then false; a scene without a saved text takes the disk's. Nothing is built here, so the
// caller has to follow with Rebuild for the world to show it.
bool SceneEditor::AdoptDiskText(const std::string& diskText) {
    if (dirty() && !saved_.empty()) return false;
    text_ = diskText;
    saved_ = diskText;
    history_.Clear();
    return true;
}

const SceneEditor::Entry* SceneEditor::EntryOf(const GameObject& object) const {
    auto it = byObject_.find(&object);
    if (it == byObject_.end()) return nullptr;
    const Entry& e = entries_[it->second];
    // The map is keyed by address, and an address can be given to a new object once the old one is
    // gone. The entry counts only if its reference still leads to the object that was asked for.
    return e.object.get() == &object ? &e : nullptr;
}

// Climbs twice. The first climb finds an object that came from data; the second goes on up to one
// written in this scene's file, collecting names on the way. A Hand under Arm in the instance at
// "/objects/3" gives {"/objects/3", "Arm/Hand"}; an object written in the scene gives its own node
// and an empty inner path.
bool SceneEditor::KeyOf(GameObject* object, SelectionKey& key) const {
    // The nearest object the data made (a component may have added children).
    const Entry* e = nullptr;
    for (GameObject* o = object; o != nullptr && e == nullptr;) {
        e = EntryOf(*o);
        if (e == nullptr) {
            Transform* p = o->transform().parent();
            o = p != nullptr ? &p->gameObject() : nullptr;
        }
    }
    if (e == nullptr) return false;
    GameObject* made = e->object.get();
    std::string inner;
    GameObject* o = made;
    while (o != nullptr) {
        const Entry* oe = EntryOf(*o);
        if (oe != nullptr && oe->file == file_) {
            key = {oe->path, inner};
            return true;
        }
        // Names are put in front because the climb meets the innermost first. The written object's
        // own name is left out: its node already stands for it.
        inner = inner.empty() ? o->name : o->name + "/" + inner;
        Transform* p = o->transform().parent();
        o = p != nullptr ? &p->gameObject() : nullptr;
    }
    // The climb reached the top without meeting an object of this file, so no place in the scene's
    // text stands for this one.
    return false;
}

// The way back from KeyOf: the node finds the entry, then the inner path is followed by name from
// that object. Null when the node was not built, its object is gone or a name on the path no
// longer matches, so callers check each result.
GameObject* SceneEditor::Resolve(const SelectionKey& key) const {
    for (const Entry& e : entries_) {
        if (e.file != file_ || e.path != key.node) continue;
        GameObject* o = e.object.get();
        if (o == nullptr) return nullptr;
        if (key.inner.empty()) return o;
        Transform* t = o->transform().Find(key.inner);
        return t != nullptr ? &t->gameObject() : nullptr;
    }
    return nullptr;
}

// Keys that lead nowhere are passed over but stay in selection_, so this list can be shorter than
// the selection; a later build may make them resolve again.
std::vector<GameObject*> SceneEditor::selection() const {
    std::vector<GameObject*> out;
    for (const SelectionKey& k : selection_) {
        if (GameObject* o = Resolve(k)) out.push_back(o);
    }
    return out;
}

// The first key that resolves, in the order things were selected.
GameObject* SceneEditor::primary() const {
    for (const SelectionKey& k : selection_) {
        if (GameObject* o = Resolve(k)) return o;
    }
    return nullptr;
}

bool SceneEditor::IsSelected(const GameObject& object) const {
    for (const SelectionKey& k : selection_) {
        if (Resolve(k) == &object) return true;
    }
    return false;
}

void SceneEditor::Select(GameObject* object, bool add, bool toggle) {
    SelectionKey key;
    if (object == nullptr || !KeyOf(object, key)) {
        // A click on nothing clears the selection, but not while adding to it or toggling, where a
        // miss leaves it alone.
        if (!add && !toggle) selection_.clear();
        return;
    }
    auto it = std::find(selection_.begin(), selection_.end(), key);
    // Toggle goes before add: when both are set, a selected object is taken out.
    if (toggle) {
        if (it != selection_.end()) {
            selection_.erase(it);
        } else {
            selection_.push_back(key);
        }
        return;
    }
    if (!add) selection_.clear();
    if (std::find(selection_.begin(), selection_.end(), key) == selection_.end()) selection_.push_back(key);
}

// The order of the list is kept, so its first object that has a key becomes the primary one.
void SceneEditor::SetSelection(const std::vector<GameObject*>& objects) {
    selection_.clear();
    for (GameObject* o : objects) Select(o, true);
}

bool SceneEditor::Select(const std::string& name, std::string& error, bool add) {
    std::string wanted = name;
    int nth = 0;
    std::size_t hash = name.rfind('#');
    // "Wheel#2" asks for the second Wheel. When what follows the last "#" is not a plain number,
    // the "#" is simply part of the name.
    if (hash != std::string::npos && hash + 1 < name.size() && IsIndex(name.substr(hash + 1))) {
        wanted = name.substr(0, hash);
        nth = static_cast<int>(std::stoul(name.substr(hash + 1)));
    }
    std::vector<std::string> want;
    // Splits at the slashes. The test is <= so that the piece after the last slash is taken too;
    // an empty name gives one empty step.
    for (std::size_t i = 0; i <= wanted.size();) {
        std::size_t j = wanted.find('/', i);
        if (j == std::string::npos) j = wanted.size();
        want.push_back(wanted.substr(i, j - i));
        i = j + 1;
    }
    // Objects whose names, read up from them, end with the wanted path;
    // objects written in the scene before those inside prefabs.
    std::vector<GameObject*> written, inside;
    for (const Entry& e : entries_) {
        GameObject* o = e.object.get();
        if (o == nullptr) continue;
        bool match = true;
        const Transform* t = &o->transform();
        // Compared from the last step upwards: "Arm/Hand" fits each Hand whose parent is called
        // Arm, whatever stands above that Arm.
        for (auto it = want.rbegin(); it != want.rend(); ++it) {
            if (t == nullptr || t->gameObject().name != *it) {
                match = false;
                break;
            }
            t = t->parent();
        }
        if (!match) continue;
        (e.file == file_ ? written : inside).push_back(o);
    }
    // Objects inside prefabs are looked at only when none written in the scene fits, so a plain
    // name is not made ambiguous by the insides of some instance.
    const std::vector<GameObject*>& found = written.empty() ? inside : written;
    if (found.empty()) {
        error = "no object is named " + Quoted(wanted);
        return false;
    }
    if (nth == 0 && found.size() > 1) {
        error = std::to_string(found.size()) + " objects are named " + Quoted(wanted) +
                "; name one by its path (Parent/Name) or by its place (" + wanted + "#2 is the second)";
        return false;
    }
    if (nth > static_cast<int>(found.size())) {
        error = "there are only " + std::to_string(found.size()) + " objects named " + Quoted(wanted);
        return false;
    }
    // Places are counted from 1 for the user; 0 stands for no place given, and by now that means
    // there is a single match.
    Select(found[static_cast<std::size_t>(nth > 0 ? nth - 1 : 0)], add);
    return true;
}

// Drops the inner path: for a part of a prefab this is the instance in the scene that holds it,
// and for a written object it is the object itself.
GameObject* SceneEditor::WrittenObject(GameObject* object) const {
    SelectionKey key;
    if (object == nullptr || !KeyOf(object, key)) return nullptr;
    return Resolve({key.node, ""});
}

bool SceneEditor::IsWritten(const GameObject& object) const {
    const Entry* e = EntryOf(object);
    return e != nullptr && e->file == file_;
}

// The pose recorded when the scene was built, not the live transform, which running the scene may
// have moved. For an object the data did not make, it returns false and leaves the three results
// untouched.
bool SceneEditor::AuthoredLocal(const GameObject& object, Vec3& position, Quat& rotation, Vec3& scale) const {
    const Entry* e = EntryOf(object);
    if (e == nullptr) return false;
    position = e->position;
    rotation = e->rotation;
    scale = e->scale;
    return true;
}

// Goes up to the root and multiplies down, parent on the left. Null gives the identity, so a
// missing parent needs no special case. An object that is not in the record has no authored pose,
// and its live local one stands in.
Mat4 SceneEditor::AuthoredWorld(const GameObject* object) const {
    if (object == nullptr) return Mat4::Identity();
    const Transform* parent = object->transform().parent();
    Mat4 up = parent != nullptr ? AuthoredWorld(&parent->gameObject()) : Mat4::Identity();
    const Entry* e = EntryOf(*object);
    const Transform& t = object->transform();
    return up * (e != nullptr ? Mat4::TRS(e->position, e->rotation, e->scale)
                              : Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale()));
}

Vec3 SceneEditor::AuthoredWorldPosition(const GameObject& object) const { return AuthoredWorld(&object).MultiplyPoint({0, 0, 0}); }

// A missing folder gives an empty list, because the error code keeps the iterator from throwing.
// The names are sorted since a directory is read in no set order.
std::vector<std::string> SceneEditor::Prefabs() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(dataDir_ + "/prefabs", ec)) {
        std::string name = f.path().filename().string();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) out.push_back(name.substr(0, name.size() - 5));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// --- writing ---

bool SceneEditor::Commit(Change& c, std::string& error) {
    // The flag is spent by this commit whether it works or not, so a refused edit cannot make a
    // later, unrelated one merge into the last step.
    const bool merge = std::exchange(mergeNext_, false);
    // An edit that changed no text (a value set to what it already was) causes no rebuild and no
    // undo step; it can still move the selection.
    if (c.splices.empty()) {
        if (c.selects) selection_ = c.after;
        return true;
    }
    std::string why;
    if (!Build(why)) {
        // Last splice first: each offset is right only in the text that stood just after that
        // splice.
        for (auto it = c.splices.rbegin(); it != c.splices.rend(); ++it) RevertSplice(text_, *it);
        // Refused before the scene was touched, as a rule; else built back as it was.
        std::string ignored;
        if (worldTouched_) Build(ignored);
        error = c.label + " would make a scene that does not load: " + why;
        return false;
    }
    // selection_ still holds the selection from before the edit here. It is replaced on the next
    // line, before `step` is moved into the history.
    EditStep step{c.label, std::move(c.splices), selection_, c.selects ? c.after : selection_};
    selection_ = step.after;
    if (merge) {
        history_.MergeIntoLast(std::move(step));
    } else {
        history_.Push(std::move(step));
    }
    return true;
}

bool SceneEditor::SetDeep(Change& c, const std::string& pointer, const Json& value, const std::vector<std::string>& order) {
    std::vector<std::string> steps;
    std::string at = pointer;
    // Climbs until something exists, keeping the missing steps innermost first. For
    // ".../3/transform/position" where object 3 has no transform, steps is {"position",
    // "transform"} and `at` ends at object 3.
    while (!at.empty() && !c.ed.Has(at)) {
        steps.push_back(JsonPointerLast(at));
        at = JsonPointerParent(at);
    }
    if (steps.empty()) return c.ed.Set(pointer, value, order);
    if (!at.empty() && !c.ed.Has(at)) return false;
    Json nested = value;
    // Wraps the value from the inside out and leaves the last step unwrapped, because that is the
    // key it is inserted under. In the example {"position": [..]} goes in as the member
    // "transform", in one splice.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) nested = Json::object({{steps[i], nested}});
    return c.ed.InsertMember(at, steps.back(), FormatJson(nested), order);
}

// Reads the text as it stands now, including splices not yet committed. An empty result means a
// plain object, not an instance.
std::string SceneEditor::PrefabOf(const std::string& node) {
    JsonTextEditor ed(text_, nullptr);
    Json p = ed.Get(JsonPointerChild(node, "prefab"));
    return p.is_string() ? p.get<std::string>() : std::string();
}

// Finds the entry of the instance's override list for the part at key.inner, or adds one, and
// returns its pointer ("" when it could not be written). An entry without a path stands for the
// prefab's own root, the same as an empty inner path.
std::string SceneEditor::OverrideEntry(Change& c, const SelectionKey& key) {
    const std::string list = JsonPointerChild(key.node, "overrides");
    const int n = c.ed.Size(list);
    for (int i = 0; i < n; ++i) {
        const std::string entry = JsonPointerChild(list, i);
        Json path = c.ed.Get(JsonPointerChild(entry, "path"));
        std::string p = path.is_string() ? path.get<std::string>() : std::string();
        if (p == key.inner) return entry;
    }
    // dump puts the path in quotes and escapes it, so a name with a quote in it still gives valid
    // JSON.
    const std::string entryText = key.inner.empty() ? std::string("{}") : "{\"path\": " + Json(key.inner).dump() + "}";
    if (!c.ed.Has(list)) {
        // With no list yet, the list and its first entry go in together, which is why the index is
        // 0.
        if (!c.ed.InsertMember(key.node, "overrides", "[" + entryText + "]", kKeyOrder)) return {};
        return JsonPointerChild(list, 0);
    }
    if (!c.ed.InsertElement(list, n, entryText)) return {};
    return JsonPointerChild(list, n);
}

bool SceneEditor::WriteTransformPart(Change& c, const SelectionKey& key, const std::string& part, const Json& value,
                                     std::string& error) {
    // A written object takes the value in its own "transform"; a part of a prefab takes it in an
    // override of its instance, such as "/objects/3/overrides/0/transform/position".
    std::string base = key.node;
    if (!key.inner.empty()) {
        base = OverrideEntry(c, key);
        if (base.empty()) {
            error = "the override could not be written";
            return false;
        }
    }
    if (!SetDeep(c, JsonPointerChild(JsonPointerChild(base, "transform"), part), value, kKeyOrder)) {
        error = "the transform could not be written";
        return false;
    }
    return true;
}

bool SceneEditor::WriteObjectKey(Change& c, const SelectionKey& key, const std::string& field, const Json& value) {
    std::string base = key.inner.empty() ? key.node : OverrideEntry(c, key);
    if (base.empty()) return false;
    return SetDeep(c, JsonPointerChild(base, field), value, kKeyOrder);
}

// Decides between two places. A component the scene writes itself is reached by its index in the
// object's "components"; one that comes from the prefab is changed through an override, under its
// type name. If the prefab has 2 components and the instance adds one, the live index 2 is entry 0
// of the instance's list.
bool SceneEditor::WriteComponentField(Change& c, GameObject& object, const SelectionKey& key, Component& component,
                                      const std::string& field, const Json& value, std::string& error) {
    const ComponentTypeInfo* info = InfoOf(component);
    if (info == nullptr) {
        error = "that component cannot be written in level data";
        return false;
    }
    // A field that is not written yet goes in at its registered place among the others, with
    // "type" ahead of them all.
    std::vector<std::string> order = {"type"};
    for (const FieldInfo& f : info->fields) order.push_back(f.name);
    int k = -1, sameType = 0, sameBefore = 0;
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component* ci = object.components()[i].get();
        if (ci == &component) k = static_cast<int>(i);
        if (InfoOf(*ci) == info) {
            ++sameType;
            // k is set before this test, so the component does not count itself: sameBefore holds
            // those of its type that stand earlier on the object.
            if (k < 0) ++sameBefore;
        }
    }
    if (k < 0) {
        error = "the component is not on " + object.name;
        return false;
    }
    // Components the prefab gives the instance's root come first; those the
    // instance adds itself follow, written in its own list.
    int fromPrefab = 0;
    if (key.inner.empty()) {
        const std::string prefab = PrefabOf(key.node);
        if (!prefab.empty()) {
            std::string text, why;
            Json doc;
            JsonTextError e;
            if (ReadDataFile(dataDir_ + "/prefabs/" + prefab + ".json", text, why) && ParseJsonText(text, doc, e) &&
                doc.is_object() && doc.contains("components") && doc["components"].is_array()) {
                fromPrefab = static_cast<int>(doc["components"].size());
            }
        } else {
            fromPrefab = -1;  // a plain object: all its components are its own
        }
    }
    // For a part inside a prefab fromPrefab stays 0, so the empty inner path has to be tested as
    // well; otherwise its components would be taken for the instance's own.
    if (fromPrefab < 0 || (key.inner.empty() && k >= fromPrefab)) {
        const int own = fromPrefab < 0 ? k : k - fromPrefab;
        const std::string entry = JsonPointerChild(JsonPointerChild(key.node, "components"), own);
        // The index comes from the live object, which can hold more components than the text does,
        // so the entry has to exist before it is written to.
        if (!c.ed.Has(entry)) {
            error = info->name + " on " + object.name + " is not written in the scene (a component added while playing?)";
            return false;
        }
        if (!SetDeep(c, JsonPointerChild(entry, field), value, order)) {
            error = "the field could not be written";
            return false;
        }
        return true;
    }
    // A component of the prefab's: an override, which reaches the first of its type.
    if (sameBefore > 0 || sameType > 1) {
        // The first of several is still within an override's reach; only a component with another
        // of its type before it has to be refused.
        if (sameBefore > 0) {
            error = object.name + " has " + std::to_string(sameType) + " " + info->name +
                    " components from its prefab and an override reaches only the first; change the prefab";
            return false;
        }
    }
    const std::string entry = OverrideEntry(c, key);
    if (entry.empty()) {
        error = "the override could not be written";
        return false;
    }
    // Overrides hold components by type name, not by index:
    // ".../overrides/0/components/<type>/<field>".
    if (!SetDeep(c, JsonPointerChild(JsonPointerChild(JsonPointerChild(entry, "components"), info->name), field), value, order)) {
        error = "the override could not be written";
        return false;
    }
    return true;
}

// What the structural edits (duplicate, delete, reparent) work on: objects written in the scene,
// without those that have a selected ancestor, since the ancestor takes them along. Parts of
// prefabs are passed over; the error is set only when nothing at all is left.
std::vector<SelectionKey> SceneEditor::WrittenSelection(std::string& error) const {
    std::vector<SelectionKey> out;
    for (const SelectionKey& k : selection_) {
        if (!k.inner.empty() || Resolve(k) == nullptr) continue;
        bool covered = false;
        for (const SelectionKey& other : selection_) {
            // Inside is false for a node and itself, so a key never covers itself.
            if (other.inner.empty() && Inside(k.node, other.node)) covered = true;
        }
        if (!covered) out.push_back(k);
    }
    if (out.empty()) {
        if (selection_.empty()) {
            error = "nothing is selected";
        } else {
            GameObject* o = Resolve(selection_.front());
            GameObject* w = o != nullptr ? WrittenObject(o) : nullptr;
            error = (o != nullptr ? o->name : std::string("the selection")) + " is part of a prefab" +
                    (w != nullptr ? " (select " + w->name + ", the piece it belongs to)" : std::string());
        }
    }
    return out;
}

bool SceneEditor::MoveBy(const Vec3& delta, std::string& error) {
    if (selection_.empty()) {
        error = "nothing is selected";
        return false;
    }
    Change c(text_, "move");
    // Writing a pose or an override adds no element to a list of objects, so the nodes of the
    // other keys stay right all through the loop.
    for (const SelectionKey& k : selection_) {
        GameObject* o = Resolve(k);
        if (o == nullptr) continue;
        bool covered = false;
        for (const SelectionKey& other : selection_) {
            GameObject* p = Resolve(other);
            // A child of a selected object moves with it; moved on its own as well, it would
            // travel twice as far.
            if (p != nullptr && p != o && o->transform().IsChildOf(&p->transform())) covered = true;
        }
        if (covered) continue;
        const Transform* parent = o->transform().parent();
        Mat4 up = parent != nullptr ? AuthoredWorld(&parent->gameObject()) : Mat4::Identity();
        // The step is added in world space and then turned into the parent's space. With a parent
        // at x = 10 and the object at local x = 2, moving by 1 goes from world 12 to 13 and writes
        // 3. The poses come from the last build, so splices already made in this loop do not
        // change them.
        Vec3 world = AuthoredWorldPosition(*o) + delta;
        if (!WriteTransformPart(c, k, "position", Vec(up.Inverse().MultiplyPoint(world)), error)) return false;
    }
    return Commit(c, error);
}

// The primary object lands on the point and the rest keep their distances to it.
bool SceneEditor::MoveTo(const Vec3& world, std::string& error) {
    GameObject* p = primary();
    if (p == nullptr) {
        error = "nothing is selected";
        return false;
    }
    return MoveBy(world - AuthoredWorldPosition(*p), error);
}

// Turns each selected object about its own origin, around the world's z axis. With `snap`, the
// first object settles how far the turn goes and the others follow by the same amount.
bool SceneEditor::Rotate(float degrees, std::string& error, bool snap) {
    if (selection_.empty()) {
        error = "nothing is selected";
        return false;
    }
    Change c(text_, "rotate");
    bool first = true;
    for (const SelectionKey& k : selection_) {
        GameObject* o = Resolve(k);
        if (o == nullptr) continue;
        Vec3 pos, scale;
        Quat rot;
        if (!AuthoredLocal(*o, pos, rot, scale)) continue;
        // The angles as written, when the object writes them.
        Vec3 e = rot.ToEuler();
        // A quaternion does not give back the angles it was made from (370 may return as 10), so
        // the written ones are the start where there are any; otherwise x and y could be rewritten
        // for no reason.
        if (k.inner.empty()) {
            Json written = c.ed.Get(JsonPointerChild(JsonPointerChild(k.node, "transform"), "rotation"));
            if (written.is_array() && written.size() == 3 && written[0].is_number() && written[1].is_number() &&
                written[2].is_number()) {
                e = {written[0].get<float>(), written[1].get<float>(), written[2].get<float>()};
            }
        }
        const Transform* parent = o->transform().parent();
        Mat4 upM = parent != nullptr ? AuthoredWorld(&parent->gameObject()) : Mat4::Identity();
        // A parent turned only about the view axis (or not at all) turns the
        // object's own z angle; anything else is turned as a rotation.
        Vec3 upX = upM.MultiplyVector({1, 0, 0}), upY = upM.MultiplyVector({0, 1, 0});
        const bool flat = std::fabs(upX.z) < 1e-5f && std::fabs(upY.z) < 1e-5f && std::fabs(e.x) < 1e-4f && std::fabs(e.y) < 1e-4f;
        float turn = degrees;
        Json angles;
        if (flat) {
            float z = e.z + turn;
            // Snaps the angle reached, not the turn. Were the step 15, a written 22 turned by 15
            // would be 37 and snap to 30, so the turn becomes 8 and the other objects turn by 8
            // too.
            if (snap && first) z = std::round(z / kTurnStep) * kTurnStep;
            if (first) {
                turn = z - e.z;
                degrees = turn;
            }
            angles = Json::array({Tidy(e.x), Tidy(e.y), Tidy(WrapDegrees(z))});
        } else {
            Quat parentRot = Quat::Identity();
            // Walking up, each ancestor goes on the left, which gives root * ... * parent: the
            // parent's authored rotation in the world.
            for (const Transform* t = parent; t != nullptr; t = t->parent()) {
                Vec3 pp, ps;
                Quat pr;
                if (!AuthoredLocal(t->gameObject(), pp, pr, ps)) pr = t->localRotation();
                parentRot = pr * parentRot;
            }
            if (snap && first) {
                // There is no single angle to line up here, so it is the turn that is rounded to
                // whole steps.
                turn = std::round(turn / kTurnStep) * kTurnStep;
                degrees = turn;
            }
            // The turn is meant in world space. Multiplied by parentRot on the left, q gives turn
            // * parentRot * rot, which is the old world rotation with the turn applied after it.
            Quat q = parentRot.Inverse() * Quat::AngleAxis(turn, {0, 0, 1}) * parentRot * rot;
            Vec3 ne = q.ToEuler();
            angles = Json::array({Tidy(WrapDegrees(ne.x)), Tidy(WrapDegrees(ne.y)), Tidy(WrapDegrees(ne.z))});
        }
        first = false;
        if (!WriteTransformPart(c, k, "rotation", angles, error)) return false;
    }
    return Commit(c, error);
}

// Writes the same local scale to each selected object; ScaleBy multiplies what each one has.
bool SceneEditor::SetScale(const Vec3& scale, std::string& error) {
    if (selection_.empty()) {
        error = "nothing is selected";
        return false;
    }
    Change c(text_, "scale");
    for (const SelectionKey& k : selection_) {
        if (Resolve(k) == nullptr) continue;
        if (!WriteTransformPart(c, k, "scale", Vec(scale), error)) return false;
    }
    return Commit(c, error);
}

bool SceneEditor::ScaleBy(const Vec3& factor, std::string& error) {
    if (selection_.empty()) {
        error = "nothing is selected";
        return false;
    }
    Change c(text_, "scale");
    for (const SelectionKey& k : selection_) {
        GameObject* o = Resolve(k);
        Vec3 pos, scale;
        Quat rot;
        if (o == nullptr || !AuthoredLocal(*o, pos, rot, scale)) continue;
        // Axis by axis on the authored local scale: (1, 2, 1) by (2, 2, 2) gives (2, 4, 2).
        Vec3 s{scale.x * factor.x, scale.y * factor.y, scale.z * factor.z};
        if (!WriteTransformPart(c, k, "scale", Vec(s), error)) return false;
    }
    return Commit(c, error);
}

// Counts on from a number at the end: "Box3" becomes "Box4" when it is taken, and "Box" becomes
// "Box2". Only objects written in this scene are compared, as they were last built, so names given
// earlier in the same edit are not known here.
std::string SceneEditor::UniqueName(const std::string& wanted) const {
    std::set<std::string> used;
    for (const Entry& e : entries_) {
        if (e.file == file_ && e.object.get() != nullptr) used.insert(e.object->name);
    }
    if (used.count(wanted) == 0) return wanted;
    std::size_t digits = wanted.size();
    while (digits > 0 && wanted[digits - 1] >= '0' && wanted[digits - 1] <= '9') --digits;
    const std::string base = wanted.substr(0, digits);
    // A tail of more than nine digits is not read as a number, so stol stays in range; counting
    // then starts at 2, as for a name without digits.
    long n = digits < wanted.size() && wanted.size() - digits <= 9 ? std::stol(wanted.substr(digits)) : 1;
    for (;;) {
        std::string candidate = base + std::to_string(++n);
        if (used.count(candidate) == 0) return candidate;
    }
}

// "/objects/3" gives "/objects" and 3. False when the last step is not an index, since such a node
// has no siblings to go between.
bool SceneEditor::ParentArrayOf(const std::string& node, std::string& array, int& index) const {
    const std::string last = JsonPointerLast(node);
    if (!IsIndex(last)) return false;
    array = JsonPointerParent(node);
    index = static_cast<int>(std::stoul(last));
    return true;
}

bool SceneEditor::Add(const std::string& prefab, const Vec3& world, const std::string& name, std::string& error) {
    const std::string file = "prefabs/" + prefab + ".json";
    std::string prefabText, why;
    // The name becomes part of a path, so the path is checked before a file is opened with it.
    if (!IsSafeDataPath(file) || !ReadDataFile(dataDir_ + "/" + file, prefabText, why)) {
        error = "there is no prefab " + Quoted(prefab) + " in prefabs/";
        return false;
    }
    std::string wanted = name;
    if (wanted.empty()) {
        Json doc;
        JsonTextError e;
        if (ParseJsonText(prefabText, doc, e) && doc.is_object() && doc.contains("name") && doc["name"].is_string()) {
            wanted = doc["name"].get<std::string>();
        } else {
            wanted = prefab;
        }
        // Only a name taken from the prefab is made unique; one the caller gives is used as it is.
        wanted = UniqueName(wanted);
    }
    if (!GoodName(wanted, error)) return false;
    Change c(text_, "add " + prefab);
    // Beside the primary selection, into it when it is a group.
    std::string array = "/objects";
    int index = c.ed.Size(array);
    GameObject* parentObject = nullptr;
    if (GameObject* p = primary()) {
        GameObject* w = WrittenObject(p);
        SelectionKey wk;
        if (w != nullptr && KeyOf(w, wk)) {
            // A group has no prefab and no components, neither in the text nor on the live object.
            const bool group = PrefabOf(wk.node).empty() && c.ed.Size(JsonPointerChild(wk.node, "components")) == 0 &&
                               w->components().empty();
            if (group) {
                array = JsonPointerChild(wk.node, "children");
                // InsertElement needs an array to put the piece in, so an empty one is written
                // first; both splices belong to the same undo step.
                if (!c.ed.Has(array) && !c.ed.InsertMember(wk.node, "children", "[]", kKeyOrder)) {
                    error = "the group could not take a child";
                    return false;
                }
                index = c.ed.Size(array);
                parentObject = w;
            } else if (ParentArrayOf(wk.node, array, index)) {
                // Right after the selected piece, in the same list, and therefore under the same
                // parent.
                ++index;
                Transform* t = w->transform().parent();
                parentObject = t != nullptr ? &t->gameObject() : nullptr;
            }
        }
    }
    // The caller gives a world position but the file holds one relative to the parent.
    Vec3 local = parentObject != nullptr ? AuthoredWorld(parentObject).Inverse().MultiplyPoint(world) : world;
    std::string element = "{\"prefab\": " + Json(prefab).dump() + ", \"name\": " + Json(wanted).dump() +
                          ", \"transform\": {\"position\": " + FormatJson(Vec(local)) + "}}";
    if (!c.ed.InsertElement(array, index, element)) {
        error = "the piece could not be written into " + array;
        return false;
    }
    // The key of an object that does not exist until Commit builds the text; it resolves after
    // that.
    c.after = {{JsonPointerChild(array, index), ""}};
    c.selects = true;
    return Commit(c, error);
}

bool SceneEditor::Duplicate(std::string& error) {
    std::vector<SelectionKey> keys = WrittenSelection(error);
    if (keys.empty()) return false;
    // Last in the document first: a copy goes in right after its original and moves only the
    // siblings behind it, which are done already, so the nodes still to come keep their places.
    std::sort(keys.begin(), keys.end(), [](const SelectionKey& a, const SelectionKey& b) { return DocumentOrder(b.node, a.node); });
    // Ids in use, so the copies get their own.
    std::set<std::string> ids;
    {
        Json doc = Json::parse(text_, nullptr, false);
        // A stack of its own in place of recursion; the order of the walk does not matter for
        // collecting.
        std::vector<const Json*> stack = {&doc};
        while (!stack.empty()) {
            const Json* j = stack.back();
            stack.pop_back();
            if (j->is_object()) {
                if (j->contains("id") && (*j)["id"].is_string()) ids.insert((*j)["id"].get<std::string>());
                for (auto it = j->begin(); it != j->end(); ++it) stack.push_back(&it.value());
            } else if (j->is_array()) {
                for (const Json& e : *j) stack.push_back(&e);
            }
        }
    }
    Change c(text_, "duplicate");
    std::vector<SelectionKey> copies;
    std::set<std::string> names;
    for (const SelectionKey& k : keys) {
        std::string array;
        int index = 0;
        if (!ParentArrayOf(k.node, array, index)) continue;
        GameObject* o = Resolve(k);
        std::string copy = c.ed.Raw(k.node);
        const std::string indent = c.ed.IndentOf(k.node);
        // The copy's name and ids, changed in its own text.
        JsonTextEditor ce(copy, nullptr);
        // `names` holds what this call has given out, which UniqueName cannot see. With Box and
        // Box2 selected, Box2 is done first and takes Box3; Box is then offered Box3 as well, and
        // becomes Box32.
        std::string newName = UniqueName(o != nullptr ? o->name : std::string("Object"));
        while (names.count(newName) != 0) newName = UniqueName(newName + "2");
        names.insert(newName);
        if (ce.Has("/name") || o != nullptr) ce.Set("/name", newName, kKeyOrder);
        // Parsed after the name was set, because the offsets below have to fit the copy as it
        // reads now.
        JsonTextTree tree;
        if (tree.Parse(copy)) {
            std::map<std::string, std::string> renamed;
            // Walk every node: ids are "id" members, references "@id" strings.
            std::vector<int> stack = {tree.root()};
            // Both lists are gathered before a character is changed: an id may be written after a
            // reference to it, and an edit would shift the offsets of the tree.
            std::vector<std::pair<int, std::string>> idNodes, refNodes;
            while (!stack.empty()) {
                int at = stack.back();
                stack.pop_back();
                const JsonTextTree::Node& nd = tree.node(at);
                for (std::size_t i = 0; i < nd.children.size(); ++i) {
                    int child = nd.children[i];
                    const JsonTextTree::Node& cn = tree.node(child);
                    if (cn.kind == JsonTextTree::Kind::String) {
                        Json v = Json::parse(copy.substr(cn.begin, cn.end - cn.begin), nullptr, false);
                        std::string s = v.is_string() ? v.get<std::string>() : std::string();
                        if (nd.kind == JsonTextTree::Kind::Object && nd.keys[i] == "id") {
                            idNodes.push_back({child, s});
                        } else if (s.size() > 1 && s[0] == '@') {
                            refNodes.push_back({child, s.substr(1)});
                        }
                    } else {
                        stack.push_back(child);
                    }
                }
            }
            // The ids of the copy are all in use by the original, so each gets a fresh one:
            // "door1" becomes "door2", or the next free number. It joins `ids` so that the next
            // copy does not take it as well.
            for (const auto& [node, id] : idNodes) {
                std::string fresh = id;
                std::size_t digits = fresh.size();
                while (digits > 0 && fresh[digits - 1] >= '0' && fresh[digits - 1] <= '9') --digits;
                const std::string base = fresh.substr(0, digits);
                long n = digits < fresh.size() && fresh.size() - digits <= 9 ? std::stol(fresh.substr(digits)) : 1;
                while (ids.count(fresh) != 0) fresh = base + std::to_string(++n);
                ids.insert(fresh);
                renamed[id] = fresh;
            }
            std::vector<std::pair<std::size_t, std::pair<std::size_t, std::string>>> edits;
            for (const auto& [node, id] : idNodes) {
                const JsonTextTree::Node& nd = tree.node(node);
                edits.push_back({nd.begin, {nd.end - nd.begin, Json(renamed[id]).dump()}});
            }
            for (const auto& [node, id] : refNodes) {
                auto r = renamed.find(id);
                // A reference to something outside the copy keeps its target; one to something
                // inside it follows the new id, so the copy does not lead back into the original.
                if (r == renamed.end()) continue;
                const JsonTextTree::Node& nd = tree.node(node);
                edits.push_back({nd.begin, {nd.end - nd.begin, Json("@" + r->second).dump()}});
            }
            // From the end backwards: a new id may be longer than the old one, and that moves only
            // the text behind it.
            std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (const auto& [at, what] : edits) copy.replace(at, what.first, what.second);
        }
        if (!c.ed.InsertElement(array, index + 1, copy, indent)) {
            error = "the copy could not be written";
            return false;
        }
        // Later keys (done first) are not moved by this insertion; earlier copies are.
        for (SelectionKey& done : copies) done.node = AfterInsertion(done.node, array, index + 1);
        copies.push_back({JsonPointerChild(array, index + 1), ""});
    }
    c.after = copies;
    c.selects = true;
    return Commit(c, error);
}

// WrittenSelection has dropped objects under another selected one, so no key points into something
// this loop has already removed.
bool SceneEditor::Delete(std::string& error) {
    std::vector<SelectionKey> keys = WrittenSelection(error);
    if (keys.empty()) return false;
    // From the end of the document, so the places of the others hold.
    std::sort(keys.begin(), keys.end(), [](const SelectionKey& a, const SelectionKey& b) { return DocumentOrder(b.node, a.node); });
    Change c(text_, "delete");
    for (const SelectionKey& k : keys) {
        if (!c.ed.Remove(k.node)) {
            error = "the object could not be taken out of the scene";
            return false;
        }
    }
    // `after` stays empty, so the selection is cleared.
    c.selects = true;
    return Commit(c, error);
}

bool SceneEditor::Rename(const std::string& name, std::string& error) {
    if (selection_.empty() || primary() == nullptr) {
        error = "nothing is selected";
        return false;
    }
    if (!GoodName(name, error)) return false;
    SelectionKey k = selection_.front();
    Change c(text_, "rename");
    if (!WriteObjectKey(c, k, "name", name)) {
        error = "the name could not be written";
        return false;
    }
    SelectionKey renamed = k;
    if (!k.inner.empty()) {
        std::size_t slash = k.inner.rfind('/');
        // Keys are found by live names, so after the build the path has to spell the new one:
        // "Arm/Hand" renamed to "Claw" is "Arm/Claw".
        renamed.inner = (slash == std::string::npos ? std::string() : k.inner.substr(0, slash + 1)) + name;
    }
    c.after = selection_;
    c.after.front() = renamed;
    c.selects = true;
    return Commit(c, error);
}

// Moves the selected objects to the end of the parent's children, or of the scene's top level when
// parent is null, and rewrites their local poses so that they stay where they stand in the world.
bool SceneEditor::Reparent(GameObject* parent, std::string& error) {
    std::vector<SelectionKey> keys = WrittenSelection(error);
    if (keys.empty()) return false;
    SelectionKey target;
    if (parent != nullptr) {
        if (!KeyOf(parent, target) || !target.inner.empty()) {
            error = parent->name + " is part of a prefab; only objects written in the scene take children";
            return false;
        }
    }
    // Taking an element out moves only the siblings behind it, and those have been handled by
    // then.
    std::sort(keys.begin(), keys.end(), [](const SelectionKey& a, const SelectionKey& b) { return DocumentOrder(b.node, a.node); });
    Change c(text_, "reparent");
    Mat4 parentWorld = parent != nullptr ? AuthoredWorld(parent) : Mat4::Identity();
    Mat4 toParent = parentWorld.Inverse();
    std::vector<SelectionKey> moved;
    for (const SelectionKey& k : keys) {
        // target.node is kept up to date below, so this compares places in the text as it is now.
        if (parent != nullptr && (target.node == k.node || Inside(target.node, k.node))) {
            error = "an object cannot go inside itself";
            return false;
        }
        std::string oldArray;
        int oldIndex = 0;
        if (!ParentArrayOf(k.node, oldArray, oldIndex)) continue;
        const std::string array = parent != nullptr ? JsonPointerChild(target.node, "children") : std::string("/objects");
        // Already in that list: its text stays untouched, but it remains selected and its key is
        // followed like the moved ones.
        if (array == oldArray) {
            moved.push_back(k);
            continue;
        }
        GameObject* o = Resolve(k);
        if (o == nullptr) continue;
        // Where it stands in the world, as the new parent's local pose.
        Mat4 world = AuthoredWorld(o);
        Vec3 pos = toParent.MultiplyPoint(world.MultiplyPoint({0, 0, 0}));
        Quat worldRot = o->transform().rotation(), parentRot = parent != nullptr ? parent->transform().rotation() : Quat::Identity();
        Vec3 oldPos, oldScale;
        Quat oldRot;
        // The old local pose, kept to see which parts change.
        AuthoredLocal(*o, oldPos, oldRot, oldScale);
        {
            // The authored world rotation: the chain of authored local rotations.
            Quat r = Quat::Identity();
            for (const GameObject* g = o; g != nullptr;) {
                Vec3 p, s;
                Quat q;
                if (!AuthoredLocal(*g, p, q, s)) q = g->transform().localRotation();
                r = q * r;
                const Transform* up = g->transform().parent();
                g = up != nullptr ? &up->gameObject() : nullptr;
            }
            worldRot = r;
            Quat pr = Quat::Identity();
            for (const GameObject* g = parent; g != nullptr;) {
                Vec3 p, s;
                Quat q;
                if (!AuthoredLocal(*g, p, q, s)) q = g->transform().localRotation();
                pr = q * pr;
                const Transform* up = g->transform().parent();
                g = up != nullptr ? &up->gameObject() : nullptr;
            }
            parentRot = pr;
        }
        // The local rotation that gives worldRot again under the new parent.
        Quat rot = parentRot.Inverse() * worldRot;
        // The length of a unit axis after the matrix is the scale along it, whatever the rotation.
        Vec3 worldScale{world.MultiplyVector({1, 0, 0}).Magnitude(), world.MultiplyVector({0, 1, 0}).Magnitude(),
                        world.MultiplyVector({0, 0, 1}).Magnitude()};
        Vec3 parentScale{parentWorld.MultiplyVector({1, 0, 0}).Magnitude(), parentWorld.MultiplyVector({0, 1, 0}).Magnitude(),
                         parentWorld.MultiplyVector({0, 0, 1}).Magnitude()};
        // A world scale of 6 under a parent of scale 2 needs a local scale of 3.
        Vec3 scale{worldScale.x / parentScale.x, worldScale.y / parentScale.y, worldScale.z / parentScale.z};

        // Text and indentation are read before the first change, while k.node still leads to the
        // object.
        const std::string raw = c.ed.Raw(k.node);
        const std::string indent = c.ed.IndentOf(k.node);
        if (parent != nullptr && !c.ed.Has(array) && !c.ed.InsertMember(target.node, "children", "[]", kKeyOrder)) {
            error = parent->name + " could not take children";
            return false;
        }
        const int at = c.ed.Size(array);
        if (!c.ed.InsertElement(array, at, raw, indent) || !c.ed.Remove(AfterInsertion(k.node, array, at))) {
            error = "the object could not be moved";
            return false;
        }
        const std::string removed = AfterInsertion(k.node, array, at);
        // The removal can move the new place itself: "/objects/2" put under "/objects/5" lands at
        // "/objects/5/children/0", and once the old one is gone that is "/objects/4/children/0".
        SelectionKey now{AfterRemoval(JsonPointerChild(array, at), removed), ""};
        for (SelectionKey& m : moved) m.node = AfterRemoval(AfterInsertion(m.node, array, at), removed);
        // The target moves up in the same way, and the next object has to go into the list where
        // it is now.
        target.node = AfterRemoval(target.node, removed);
        // Parts that come out the same are not written, so their text stays as it was and no
        // default is spelled out.
        if (!Near(pos, oldPos) && !WriteTransformPart(c, now, "position", Vec(pos), error)) return false;
        // q and -q are the same rotation, hence the absolute value. The dot product is the cosine
        // of half the angle between them, so a difference under about 0.16 degrees counts as none.
        if (std::fabs(Quat::Dot(rot, oldRot)) < 1.0f - 1e-6f) {
            Vec3 e = rot.ToEuler();
            if (!WriteTransformPart(c, now, "rotation", Json::array({Tidy(WrapDegrees(e.x)), Tidy(WrapDegrees(e.y)), Tidy(WrapDegrees(e.z))}),
                                    error)) {
                return false;
            }
        }
        if (!Near(scale, oldScale, 1e-4f) && !WriteTransformPart(c, now, "scale", Vec(scale), error)) return false;
        moved.push_back(now);
    }
    c.after = moved;
    c.selects = true;
    return Commit(c, error);
}

// Takes "Component.field", "transform.position" or a bare "name", "active" or "layer". The value
// is not checked against the field's type here: Commit loads the scene with it and takes the edit
// back when that fails.
bool SceneEditor::SetField(const std::string& componentDotField, const Json& value, std::string& error) {
    GameObject* o = primary();
    if (o == nullptr) {
        error = "nothing is selected";
        return false;
    }
    const SelectionKey k = selection_.front();
    // Split at the first dot, so further dots belong to the field.
    std::size_t dot = componentDotField.find('.');
    const std::string type = dot == std::string::npos ? std::string() : componentDotField.substr(0, dot);
    const std::string field = dot == std::string::npos ? componentDotField : componentDotField.substr(dot + 1);
    Change c(text_, "set " + componentDotField);
    if (type.empty() || type == "object") {
        if (field != "name" && field != "active" && field != "layer") {
            error = "expected Component.field (or name, active, layer, transform.position, ...), got " + Quoted(componentDotField);
            return false;
        }
        if (!WriteObjectKey(c, k, field, value)) {
            error = "the field could not be written";
            return false;
        }
        return Commit(c, error);
    }
    if (type == "transform") {
        if (field != "position" && field != "rotation" && field != "scale") {
            error = "a transform has position, rotation and scale, not " + Quoted(field);
            return false;
        }
        if (!WriteTransformPart(c, k, field, value, error)) return false;
        return Commit(c, error);
    }
    std::string has;
    for (const auto& owned : o->components()) {
        const ComponentTypeInfo* info = InfoOf(*owned);
        if (info == nullptr) continue;
        if (info->name != type) {
            // Collects the other types on the way, for the message when the wanted one is not
            // there.
            has += (has.empty() ? "" : ", ") + info->name;
            continue;
        }
        if (info->FindField(field) == nullptr) {
            std::string fields;
            for (const FieldInfo& f : info->fields) fields += (fields.empty() ? "" : ", ") + f.name;
            error = type + " has no field " + Quoted(field) + " (it has " + fields + ")";
            return false;
        }
        // The first component of the type is the one that is set; the loop does not go on to a
        // second.
        if (!WriteComponentField(c, *o, k, *owned, field, value, error)) return false;
        return Commit(c, error);
    }
    error = o->name + " has no " + type + (has.empty() ? std::string(" (it has no components)") : " (it has " + has + ")");
    return false;
}

bool SceneEditor::WriteLiveField(GameObject& object, Component* component, const std::string& field, std::string& error) {
    return WriteLiveFields({{&object, component, field}}, error);
}

// One Change for the whole list: the fields make a single undo step, and if one of them cannot be
// written the splices of those before it are taken back.
bool SceneEditor::WriteLiveFields(const std::vector<LiveField>& fields, std::string& error) {
    if (fields.empty()) return true;
    Change c(text_, "edit " + fields.front().field);
    for (const LiveField& f : fields) {
        if (f.object == nullptr || !WriteOneLiveField(c, *f.object, f.component, f.field, error)) {
            for (auto it = c.splices.rbegin(); it != c.splices.rend(); ++it) RevertSplice(text_, *it);
            if (f.object == nullptr) error = "the object is gone";
            return false;
        }
    }
    return Commit(c, error);
}

bool SceneEditor::WriteOneLiveField(Change& c, GameObject& object, Component* component, const std::string& field,
                                    std::string& error) {
    SelectionKey k;
    // KeyOf answers for the nearest object the data made. For a child that a component added, that
    // is an ancestor, and without the second test the value would be written onto the wrong
    // object.
    if (!KeyOf(&object, k) || Resolve(k) != &object) {
        error = object.name + " is not written in the scene (made while playing)";
        return false;
    }
    const Transform& t = object.transform();
    // No component means a field of the object itself or of its transform.
    if (component == nullptr) {
        bool ok = true;
        if (field == "name") {
            if (!GoodName(object.name, error)) return false;
            ok = WriteObjectKey(c, k, "name", object.name);
        } else if (field == "active") {
            ok = WriteObjectKey(c, k, "active", object.activeSelf());
        } else if (field == "layer") {
            std::string n = LayerName(object.layer);
            // By name when the layer has one, else by number.
            ok = WriteObjectKey(c, k, "layer", n.empty() ? Json(object.layer) : Json(n));
        } else if (field == "transform/position") {
            return WriteTransformPart(c, k, "position", Vec(t.localPosition()), error);
        } else if (field == "transform/rotation") {
            Vec3 e = t.localEulerAngles();
            return WriteTransformPart(c, k, "rotation", Json::array({Tidy(e.x), Tidy(e.y), Tidy(e.z)}), error);
        } else if (field == "transform/scale") {
            return WriteTransformPart(c, k, "scale", Vec(t.localScale()), error);
        } else {
            error = "unknown object field " + Quoted(field);
            return false;
        }
        if (!ok) error = "the field could not be written";
        return ok;
    }
    const ComponentTypeInfo* info = InfoOf(*component);
    const FieldInfo* f = info != nullptr ? info->FindField(field) : nullptr;
    if (f == nullptr) {
        error = "unknown field " + Quoted(field);
        return false;
    }
    // A live reference is tied to an object, while the file names its target by text, so these
    // fields are not written from here.
    if (HasReferences(*f->type)) {
        error = field + " names other objects; change it in the scene file";
        return false;
    }
    Json value = WriteJsonValue(*f->type, info->FieldAddress(*f, *component));
    // Floats come out of the field as doubles of their float values: keep
    // what the float means ("0.1", not "0.10000000149").
    std::vector<Json*> stack = {&value};
    while (!stack.empty()) {
        Json* j = stack.back();
        stack.pop_back();
        if (j->is_number_float()) {
            // Kept because the parse below overwrites *j; a spelling that does not parse gets the
            // plain number back.
            double d = j->get<double>();
            *j = Json::parse(FormatNumber(*j), nullptr, false);
            if (j->is_discarded()) *j = d;
        } else if (j->is_structured()) {
            // Pointers into the value stay good during the walk: only numbers are replaced, and no
            // array or object grows.
            for (auto& e : *j) stack.push_back(&e);
        }
    }
    return WriteComponentField(c, object, k, *component, field, value, error);
}

bool SceneEditor::Undo(std::string& error) {
    const EditStep* s = history_.Undo();
    if (s == nullptr) {
        error = "nothing to undo";
        return false;
    }
    // The history has already stepped back and given the step; its splices come off last to first.
    for (auto it = s->splices.rbegin(); it != s->splices.rend(); ++it) RevertSplice(text_, *it);
    selection_ = s->before;
    std::string why;
    if (!Build(why)) {
        // The earlier text did not load, so text, history position, selection and scene all go
        // forward again. They have to move together, or the next undo would apply its offsets to
        // the wrong text.
        for (const TextSplice& sp : s->splices) ApplySplice(text_, sp);
        history_.Redo();
        selection_ = s->after;
        Build(why);
        error = "the scene before that edit no longer loads: " + why;
        return false;
    }
    return true;
}

bool SceneEditor::Redo(std::string& error) {
    const EditStep* s = history_.Redo();
    if (s == nullptr) {
        error = "nothing to redo";
        return false;
    }
    // Forward this time: each splice fits the text the one before it left.
    for (const TextSplice& sp : s->splices) ApplySplice(text_, sp);
    selection_ = s->after;
    std::string why;
    if (!Build(why)) {
        // The mirror of the failure in Undo: all four go back to where they were before the call.
        for (auto it = s->splices.rbegin(); it != s->splices.rend(); ++it) RevertSplice(text_, *it);
        history_.Undo();
        selection_ = s->before;
        Build(why);
        error = "the scene after that edit no longer loads: " + why;
        return false;
    }
    return true;
}

// Checks come first (path, a scene that still loads, a writable file) and the write last. An empty
// `file` means the scene's own.
bool SceneEditor::Save(const std::string& file, std::string& error) {
    const std::string target = file.empty() ? file_ : file;
    std::string why;
    if (!CheckSceneFilePath(dataDir_, target, true, why)) {
        error = "cannot save to " + target + (why[0] == ':' ? "" : " ") + why;
        return false;
    }
    LoadError le;
    if (!engine_.ValidateSceneText(index_, text_, le)) {
        error = target + " was not saved: the scene would not load again: " + le.ToString();
        return false;
    }
    const std::string absolute = dataDir_ + "/" + target;
    struct stat st {};
    // Refuses an existing file that has no write permission for anybody. A file that is not there
    // yet passes, which is how a scene is saved under a new name.
    if (::stat(absolute.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
        error = target + " was not saved: the file is read-only";
        return false;
    }
    // storageFor_, when set, supplies another store for the path.
    std::unique_ptr<Storage> storage = storageFor_ ? storageFor_(absolute) : std::make_unique<FileStorage>(absolute);
    // One writer at a time in the folder, as the settings store takes turns.
    const Storage::Hold hold = storage->Acquire();
    const bool written = hold == Storage::Hold::Held && storage->Write(text_);
    // Given back whether or not the write worked, and only if it was held.
    if (hold == Storage::Hold::Held) storage->Release();
    if (!written) {
        std::string reason = hold == Storage::Hold::NotYet ? std::string("the folder is busy; save again") : storage->LastWriteError();
        error = target + " was not saved (" + (reason.empty() ? std::string("the write failed") : reason) +
                "); the file on disk is as it was";
        return false;
    }
    // Saving under another name leaves saved_ alone: the scene that is open is still the one in
    // file_, and its own file has not changed.
    if (target == file_) saved_ = text_;
    return true;
}

// Gives the scene's text with the player moved to `world`, for a run that starts there. The edited
// text, the history and the selection are not touched; an empty string means there is no player,
// or none that the scene's data holds.
std::string SceneEditor::TextWithPlayerAt(const Vec3& world, const std::function<bool(const GameObject&)>& isPlayer) {
    GameObject* player = nullptr;
    engine_.world().ForEachObject([&](GameObject& o) {
        if (player == nullptr && isPlayer(o)) player = &o;
    });
    SelectionKey key;
    if (player == nullptr || !KeyOf(player, key)) return {};
    // The player may sit inside a prefab, so the piece written in the scene is what gets moved.
    GameObject* rig = Resolve({key.node, ""});
    if (rig == nullptr) return {};
    std::string copy = text_;
    Change c(copy, "play from here");
    const Transform* parent = rig->transform().parent();
    Mat4 up = parent != nullptr ? AuthoredWorld(&parent->gameObject()) : Mat4::Identity();
    Vec3 delta = world - AuthoredWorldPosition(*player);
    // The whole piece shifts by what the player lacks. With the piece at the origin, the player at
    // (0, 1, 0) and a wanted (5, 1, 0), the piece goes to (5, 0, 0).
    Vec3 to = up.Inverse().MultiplyPoint(AuthoredWorldPosition(*rig) + delta);
    std::string error;
    if (!WriteTransformPart(c, {key.node, ""}, "position", Vec(to), error)) return {};
    return copy;
}

}  // namespace wobble
