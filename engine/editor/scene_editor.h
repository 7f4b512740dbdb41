// SceneEditor: the one edit layer of the level editor. The window's handles,
// palette, tree and inspector and the headless `wobble --edit SCRIPT` all
// edit through it. It holds the open scene's text as the document (what a
// save writes), turns each edit into a change of that text, made as a person
// would write it (json_text_edit.h): a moved piece changes the numbers of
// its position and nothing else; a field of a prefab's object becomes an
// override on the instance instead of a copy of the prefab. After each edit
// the scene is built again from the text, so what the editor shows is what
// the file will load; an edit whose text would not load is refused, with the
// loader's reason, and the text stays as it was. Every edit is one undo step.
//
//   SceneEditor ed(engine, dataDir);
//   ed.Open(sceneIndex, error);
//   ed.Select("Course/Key", error);
//   ed.MoveTo({23, 4.5f, 0}, error);
//   ed.SetField("KeyController.flyToGate", false, error);
//   ed.Undo();
//   ed.Save("", error);            // or "scenes/tests/copy.json"
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ref.h"
#include "engine/editor/edit_history.h"
#include "engine/math/mat4.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/scene_io/scene_loader.h"

namespace wobble {

class Engine;
class GameObject;
class Component;
class Storage;

class SceneEditor {
public:
    // Grid steps of the snapping (the handles snap unless a modifier key is held).
    static constexpr float kMoveStep = 0.25f;   // world units
    static constexpr float kTurnStep = 15.0f;   // degrees
    static constexpr float kScaleStep = 0.25f;  // of the scale

    SceneEditor(Engine& engine, std::string dataDir);
    ~SceneEditor();
    SceneEditor(const SceneEditor&) = delete;
    SceneEditor& operator=(const SceneEditor&) = delete;

    // Where saves write: a storage for the file at an absolute path. The
    // default writes a temporary file beside it and renames it over the old
    // one (the settings store's FileStorage); tests stand in a full disk here.
    using StorageForFile = std::function<std::unique_ptr<Storage>(const std::string& absolutePath)>;
    void SetStorage(StorageForFile storage) { storageFor_ = std::move(storage); }

    // Opens scene `index` of the engine's scenes: reads its file as the
    // document (or takes `newText` for a scene not yet on disk) and builds it.
    bool Open(int index, std::string& error, const std::string* newText = nullptr);
    int sceneIndex() const { return index_; }
    const std::string& file() const { return file_; }
    const std::string& dataDir() const { return dataDir_; }

    // --- the document ---
    const std::string& text() const { return text_; }
    // The text as the file holds it (at the open or the latest save).
    const std::string& savedText() const { return saved_; }
    bool dirty() const { return text_ != saved_; }
    // Builds the scene again from the document (after a hot reload, after play).
    bool Rebuild(std::string& error);
    // Builds the scene from another text of the same shape (play from here:
    // the document with the jelly moved); the document stays as it is.
    bool BuildFrom(const std::string& text, std::string& error);
    // Counts the builds, so what was found on one build is known to be stale.
    int builds() const { return builds_; }
    // The file changed on disk to `diskText`: when the document has no edits
    // of its own it becomes that text (history cleared: its steps were made on
    // the old one); false when there are edits (the document is kept).
    bool AdoptDiskText(const std::string& diskText);
    // The text with the player's rig placed at `world` (play from here); "" when there is none.
    std::string TextWithPlayerAt(const Vec3& world, const std::function<bool(const GameObject&)>& isPlayer);

    // --- selection: objects by where they are written (it survives rebuilds) ---
    std::vector<GameObject*> selection() const;
    GameObject* primary() const;  // the first selected, or null
    const std::vector<SelectionKey>& selectionKeys() const { return selection_; }
    bool IsSelected(const GameObject& object) const;
    // By name ("Key"), by path of names ("Course/Key", into a prefab:
    // "Course/Ground1/Block"), or the n-th of a repeated name ("Hill#3").
    bool Select(const std::string& name, std::string& error, bool add = false);
    // The object as it is written (its nearest written ancestor for an object
    // a component made at run time); `add` keeps the others, `toggle` flips it.
    void Select(GameObject* object, bool add = false, bool toggle = false);
    void SetSelection(const std::vector<GameObject*>& objects);
    void ClearSelection() { selection_.clear(); }
    void SetSelectionKeys(std::vector<SelectionKey> keys) { selection_ = std::move(keys); }

    // --- edits: each one undo step; false with the reason when refused ---
    // Moves the primary selection to `world` (the others keep their places
    // relative to it), or everything by `delta`; positions are written in
    // each object's parent's space.
    bool MoveTo(const Vec3& world, std::string& error);
    bool MoveBy(const Vec3& delta, std::string& error);
    // Turns each selected object by `degrees` about the view axis (world z)
    // through its own pivot; with `snap` the primary's angle lands on kTurnStep.
    bool Rotate(float degrees, std::string& error, bool snap = false);
    // Sets the local scale of each selected object, or multiplies it.
    bool SetScale(const Vec3& scale, std::string& error);
    bool ScaleBy(const Vec3& factor, std::string& error);
    // Places prefab `prefab` (a name under prefabs/) at `world`: beside the
    // primary selection (inside it when it is a group: an object of children
    // and no components), else at the end of the scene. Its name is `name`, or
    // the prefab's own made unique. The new piece is selected.
    bool Add(const std::string& prefab, const Vec3& world, const std::string& name, std::string& error);
    // Copies of the selected objects, each next to its original, selected.
    bool Duplicate(std::string& error);
    bool Delete(std::string& error);
    bool Rename(const std::string& name, std::string& error);
    // Moves the selected objects under `parent` (null: to the scene's top),
    // keeping where they stand in the world.
    bool Reparent(GameObject* parent, std::string& error);
    // "Component.field" of the primary selection (e.g. "KeyController.flyToGate")
    // to a value in the level format.
    bool SetField(const std::string& componentDotField, const nlohmann::json& value, std::string& error);
    // The same for a component of an object by reference (the inspector),
    // and for the object's own name, active, layer and transform parts
    // ("name", "active", "layer", "transform/position", ...), taken from the
    // object as it stands now.
    bool WriteLiveField(GameObject& object, Component* component, const std::string& field, std::string& error);
    // Several at once, as one edit (the values are all taken before the scene is built again).
    struct LiveField {
        GameObject* object;
        Component* component;  // null: the object's own field
        std::string field;
    };
    bool WriteLiveFields(const std::vector<LiveField>& fields, std::string& error);

    bool Undo(std::string& error);
    bool Redo(std::string& error);
    EditHistory& history() { return history_; }
    // The next edit folds into the latest step (a placement that is then dropped).
    void MergeNextEdit() { mergeNext_ = true; }

    // Writes the document to its file, or to `file` (a scene path under the
    // data folder) as a copy. Never writes a text that would not load; the
    // old file stays whole when anything fails.
    bool Save(const std::string& file, std::string& error);

    // --- what the editor knows of each object ---
    // The written object an object belongs to (itself when it is written in
    // the scene, its prefab instance's root for an object inside one).
    GameObject* WrittenObject(GameObject* object) const;
    // Whether an object is written in the scene file (not inside a prefab).
    bool IsWritten(const GameObject& object) const;
    // The pose the data gives an object (its local pose before any component moved it).
    bool AuthoredLocal(const GameObject& object, Vec3& position, Quat& rotation, Vec3& scale) const;
    Vec3 AuthoredWorldPosition(const GameObject& object) const;
    // The prefab names under prefabs/ (the palette), sorted.
    std::vector<std::string> Prefabs() const;

private:
    struct Entry {
        Ref<GameObject> object;
        std::string file;
        std::string path;
        Vec3 position{};
        Quat rotation{};
        Vec3 scale{1, 1, 1};
    };
    // One edit under way: the splices made so far, undone if it fails.
    struct Change;

    bool Commit(Change& change, std::string& error);
    bool Build(std::string& error, const std::string* text = nullptr);
    void Reindex();
    const Entry* EntryOf(const GameObject& object) const;
    GameObject* Resolve(const SelectionKey& key) const;
    bool KeyOf(GameObject* object, SelectionKey& key) const;
    Mat4 AuthoredWorld(const GameObject* object) const;
    std::string PrefabOf(const std::string& node);
    bool WriteTransformPart(Change& c, const SelectionKey& key, const std::string& part, const nlohmann::json& value,
                            std::string& error);
    bool WriteObjectKey(Change& c, const SelectionKey& key, const std::string& field, const nlohmann::json& value);
    bool WriteComponentField(Change& c, GameObject& object, const SelectionKey& key, Component& component,
                             const std::string& field, const nlohmann::json& value, std::string& error);
    bool SetDeep(Change& c, const std::string& pointer, const nlohmann::json& value, const std::vector<std::string>& order);
    std::string OverrideEntry(Change& c, const SelectionKey& key);
    std::string UniqueName(const std::string& wanted) const;
    bool ParentArrayOf(const std::string& node, std::string& array, int& index) const;
    std::vector<SelectionKey> WrittenSelection(std::string& error) const;
    bool WriteOneLiveField(Change& c, GameObject& object, Component* component, const std::string& field, std::string& error);

    Engine& engine_;
    std::string dataDir_;
    int index_ = -1;
    std::string file_;
    std::string text_;
    std::string saved_;
    EditHistory history_;
    bool mergeNext_ = false;
    int builds_ = 0;
    bool worldTouched_ = false;  // the latest Build got as far as replacing the scene
    std::vector<SelectionKey> selection_;
    std::vector<BuiltObject> record_;
    std::vector<Entry> entries_;
    std::map<const GameObject*, std::size_t> byObject_;
    StorageForFile storageFor_;
};

}  // namespace wobble
