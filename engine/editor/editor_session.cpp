/*
 * Switches one engine between editing a scene, playing it and recording a play that wins it.
 * StartPlay leads into a play and BackToEditing is the usual way out; each empties the world, sets
 * the stored settings and has the SceneEditor build the scene again. NextFrameDelta belongs before
 * a frame, as it chooses the delta, and AfterFrame behind it, as it samples the fingers and ends a
 * decided recording. Inspector changes wait in edits_ until CommitNotedEdits writes them, and
 * Reload takes in files that changed on disk.
 */
#include "engine/editor/editor_session.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/camera/camera.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/editor/editor_overlays.h"
#include "engine/math/random.h"
#include "engine/runtime/engine.h"
#include "engine/scene_io/json_fields.h"
#include "engine/scene_io/json_text.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/settings/file_storage.h"

namespace wobble {

namespace {

// A recorded play runs on the frames a headless replay runs on.
constexpr float kRecordFrame = 1.0f / 60.0f;

}  // namespace

std::string EditorError::ToString() const {
    std::string s = file;
    if (!path.empty()) s += ": " + path;
    if (line > 0) s += " (line " + std::to_string(line) + ")";
    return s + ": " + message;
}

EditorSession::EditorSession(Engine& engine, std::string dataDir)
    : engine_(engine), dataDir_(std::move(dataDir)), editor_(engine, dataDir_) {
    engine_.SetEditorMode(true);
    // Both callbacks capture `this` and read the overlay switches on each call, so a toggled
    // switch needs no new registration. The destructor must take them off the engine, which is
    // held by reference and can outlive the session.
    engine_.SetComponentGizmoFilter([this](const Component& c) {
        bool velocity = isVelocity_ && isVelocity_(c);
        return velocity ? overlays_.velocity : overlays_.gizmos;
    });
    engine_.SetEditorOverlay([this](DebugDraw& dd) {
        if (overlays_.colliders) editor_overlays::DrawColliders(engine_.physics(), dd);
        if (overlays_.particles || overlays_.contacts) {
            editor_overlays::DrawSoftBodies(engine_.softBodies(), dd, overlays_.particles, overlays_.contacts);
        }
        if (overlays_.route && routeOverlay_) routeOverlay_(dd);
        if (toolOverlay_) toolOverlay_(dd);
    });
}

EditorSession::~EditorSession() {
    engine_.SetComponentGizmoFilter(nullptr);
    engine_.SetEditorOverlay(nullptr);
}

bool EditorSession::Open(int index, std::string& error, const std::string* newText) {
    // A scene that doesn't open returns here, before the session's own index, mode, watch and
    // settings snapshot change.
    if (!editor_.Open(index, error, newText)) return false;
    sceneIndex_ = index;
    mode_ = EditorMode::Editing;
    watch_.Watch(dataDir_, editor_.file());
    hasError_ = false;
    settingsAtOpen_.clear();
    // This snapshot is what RestoreSettings goes back to, so progress made in a play doesn't leak
    // into editing or into the next play.
    if (SettingsStore* s = engine_.world().Get<SettingsStore>()) settingsAtOpen_ = s->values();
    EditingView();
    return true;
}

void EditorSession::EditingView() {
    // A camera already in use stays where the designer put it. Otherwise the view saved by
    // StartPlay is taken up again, and the placement by the player's position serves when there is
    // none yet.
    if (camera_.active()) return;
    if (hasEditView_) {
        camera_.Engage(editView_, Quat::Identity(), kEditFieldOfView);
        return;
    }
    // Side on, from far enough back to see a stretch of course ahead of the jelly.
    Vec3 at{0, 0, 0};
    if (isPlayer_) {
        engine_.world().ForEachObject([&](GameObject& o) {
            if (isPlayer_(o)) at = o.transform().position();
        });
    }
    camera_.Engage({at.x + kEditLookAhead, at.y + 3.0f, at.z - kEditDistance}, Quat::Identity(), kEditFieldOfView);
}

// While a load is pending the active index isn't settled, so the check waits for a later frame.
void EditorSession::FollowScene() {
    // The game may have moved on to another scene (continue after a win): a
    // play ends there, back in the scene under edit.
    if (mode_ != EditorMode::Editing && engine_.world().activeSceneIndex() != sceneIndex_ && !engine_.world().HasPendingSceneLoad()) {
        StopPlay();
    }
}

float EditorSession::NextFrameDelta(float wallSeconds) {
    // Runs before the switch because it can end the play; the mode is then Editing and this frame
    // already gets a zero delta.
    FollowScene();
    switch (mode_) {
        case EditorMode::Editing: return 0.0f;
        // Fixed at 1/60 s however long the real frame took, so a slow machine doesn't change the
        // recording. The clock's pause and time scale play no part here.
        case EditorMode::Recording: return kRecordFrame;
        case EditorMode::Playing: break;
    }
    return clock_.FrameDelta(wallSeconds, engine_.world().time());
}

// Makes the store equal to the snapshot, or clears it when `empty`. With a snapshot of {level: 2}
// and a store of {level: 5, coins: 3}, coins is deleted and level set back to 2.
void EditorSession::RestoreSettings(bool empty) {
    SettingsStore* s = engine_.world().Get<SettingsStore>();
    if (s == nullptr) return;
    // The keys are copied out first, since deleting while walking the store's own values could
    // break the iteration.
    std::vector<std::string> keys;
    for (const auto& [key, value] : s->values()) keys.push_back(key);
    for (const std::string& key : keys) {
        if (empty || settingsAtOpen_.count(key) == 0) s->DeleteKey(key);
    }
    if (empty) return;
    for (const auto& [key, value] : settingsAtOpen_) {
        if (const int* i = std::get_if<int>(&value)) {
            s->SetInt(key, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            s->SetFloat(key, *f);
        } else if (const std::string* str = std::get_if<std::string>(&value)) {
            s->SetString(key, *str);
        }
    }
}

bool EditorSession::StartPlay(EditorMode mode, const std::string* text, std::string& error) {
    if (sceneIndex_ < 0) {
        error = "no scene is open";
        return false;
    }
    // Must come before ClearWorld: the noted values are read from the live objects, which it
    // destroys.
    CommitNotedEdits(error);
    // Each play starts as a fresh run of the program would: nothing left of
    // the scene before (what it writes as it goes is gone before the
    // progress is set), the player's progress as the editor found it (a
    // recorded proof: none at all, as the tests replay it), the game's random
    // numbers from the program's seed, and for a recording the clocks from
    // zero and the game as the program runs it, not in editor mode.
    ClearWorld();
    engine_.SetEditorMode(mode != EditorMode::Recording);
    RestoreSettings(mode == EditorMode::Recording);
    if (mode == EditorMode::Recording) {
        // Only the two stepping settings carry over into the fresh clocks; elapsed times and the
        // physics accumulator start anew.
        Time fresh;
        fresh.fixedDeltaTime = engine_.world().time().fixedDeltaTime;
        fresh.maxPhysicsStepsPerFrame = engine_.world().time().maxPhysicsStepsPerFrame;
        engine_.world().time() = fresh;
    }
    // Seeded before the scene is built, so draws made during the build come from the seeded
    // sequence too.
    engine_.world().random().Seed(kPlaySeed);
    std::string why;
    if (text != nullptr) {
        if (!editor_.BuildFrom(*text, why)) {
            // The message is put together before Rebuild reuses `why`. Rebuild brings back the
            // document's own scene after the failed text, and mode_ has not changed yet.
            error = "the scene does not start: " + why;
            editor_.Rebuild(why);
            return false;
        }
    } else if (!editor_.Rebuild(why)) {
        error = "the scene does not start: " + why;
        return false;
    }
    mode_ = mode;
    clock_.SetPaused(false);
    status_.clear();
    // The game's own camera while it plays; the editing view waits.
    if (camera_.active()) {
        // Saved only while the editing camera is active. A restart in the middle of a play, with
        // the camera released, therefore keeps the view from before the first start.
        editView_ = camera_.position();
        hasEditView_ = true;
    }
    camera_.Release();
    if (mode == EditorMode::Recording) {
        recorder_ = FingerRecorder();
        recorder_.NoteScreen(engine_.platform().screenWidth(), engine_.platform().screenHeight());
        recordFrame_ = 0;
        status_ = "recording: win the level to save its proof";
    }
    return true;
}

bool EditorSession::Play(std::string& error) {
    playFromHere_ = false;
    return StartPlay(EditorMode::Playing, nullptr, error);
}

// The jelly is moved in a text of its own, which is then built in place of the document's.
bool EditorSession::PlayFrom(const Vec3& world, std::string& error) {
    if (!isPlayer_) {
        error = "the editor does not know the jelly";
        return false;
    }
    std::string text = editor_.TextWithPlayerAt(world, isPlayer_);
    if (text.empty()) {
        error = "the scene has no jelly to start from here";
        return false;
    }
    // Remembered so that Restart begins at the same point again; Play and RecordProof reset the
    // flag.
    playFromHere_ = true;
    playFrom_ = world;
    return StartPlay(EditorMode::Playing, &text, error);
}

bool EditorSession::RecordProof(std::string& error) {
    if (editor_.dirty()) {
        // A proof is of the level as its file holds it.
        error = "save the scene first: a proof is of the level as its file holds it";
        return false;
    }
    playFromHere_ = false;
    return StartPlay(EditorMode::Recording, nullptr, error);
}

void EditorSession::StopPlay() {
    // Only the running message from StartPlay begins with "recording", so any other status set
    // since then is left standing.
    if (mode_ == EditorMode::Recording && status_.rfind("recording", 0) == 0) status_ = "recording stopped: no proof saved";
    BackToEditing();
}

// Destroy only queues an object, and ProcessDestroys carries it out now instead of at the end of a
// frame. The loop walks a copy of the roots because the world's own list may change as objects go.
void EditorSession::ClearWorld() {
    World& w = engine_.world();
    for (GameObject* r : std::vector<GameObject*>(w.roots())) w.Destroy(r);
    w.ProcessDestroys();
}

void EditorSession::BackToEditing() {
    mode_ = EditorMode::Editing;
    playFromHere_ = false;
    edits_.clear();  // what the inspector changed while playing goes with the play
    // The order matters: objects may write settings while they are torn down, so the store is
    // restored after the world is empty, and the scene is built last so that it reads the restored
    // values.
    ClearWorld();
    engine_.SetEditorMode(true);
    RestoreSettings(false);
    std::string why;
    if (!editor_.Rebuild(why)) SetError(editor_.file(), "", why);
    EditingView();
}

// "scenes/hill.json" gives "scenes/proofs/hill.fingers", and "hill.json" without a folder gives
// "proofs/hill.fingers". A name with another ending keeps it in front of ".fingers".
std::string EditorSession::ProofFileFor(const std::string& sceneFile) {
    std::size_t slash = sceneFile.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : sceneFile.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? sceneFile : sceneFile.substr(slash + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) name.resize(name.size() - 5);
    return folder + "proofs/" + name + ".fingers";
}

void EditorSession::AfterFrame() {
    if (mode_ != EditorMode::Recording) return;
    // Sampled before the outcome is read, so the deciding frame is part of the recording. Frames
    // are numbered from 0, and after the increment recordFrame_ equals the number of frames
    // observed.
    recorder_.Observe(recordFrame_++, engine_.platform().fingers());
    // Without an outcome callback the play counts as undecided, and the recording runs until it is
    // stopped.
    PlayOutcome outcome = outcome_ ? outcome_() : PlayOutcome::Playing;
    if (outcome == PlayOutcome::Playing) return;
    if (outcome == PlayOutcome::Lost) {
        status_ = "the level was lost: no proof saved (record again)";
    } else if (editor_.dirty()) {
        // A proof is of the level as its file holds it.
        status_ = "won, but the scene has edits that are not saved: save, then record again";
    } else {
        const std::string file = ProofFileFor(editor_.file());
        std::string text = "# The recorded proof of " + editor_.file() +
                           ": a designer's fingers that win it, replayed by the tests.\n" + recorder_.text();
        FileStorage storage(dataDir_ + "/" + file);
        const bool held = storage.Acquire() == Storage::Hold::Held;
        // Writing needs the hold on the file. Without it the write is skipped and the status
        // reports failure, and Release is called only for a hold that was obtained.
        const bool written = held && storage.Write(text);
        if (held) storage.Release();
        status_ = written ? "proof saved to " + file + " (" + std::to_string(recordFrame_) + " frames)"
                          : "the proof could not be saved to " + file + ": " + storage.LastWriteError();
    }
    BackToEditing();
}

// Starts the current mode over: a rebuild when editing, the same start point after PlayFrom, and
// otherwise a full StartPlay. A restarted recording thus gets a new recorder and begins at frame
// 0.
bool EditorSession::Restart() {
    std::string error;
    if (mode_ == EditorMode::Editing) return editor_.Rebuild(error);
    if (playFromHere_) return PlayFrom(playFrom_, error);
    return StartPlay(mode_, nullptr, error);
}

void EditorSession::EngageFreeCamera() {
    // Starting from the game camera's own pose and field of view keeps the picture from jumping
    // when the free camera takes over.
    if (Camera* cam = Camera::Main(engine_.world())) {
        camera_.Engage(cam->transform().position(), cam->transform().rotation(), cam->fieldOfView);
    } else {
        camera_.Engage({0, 2, -15}, Quat::Identity(), 60.0f);
    }
}

const std::vector<LevelIssue>& EditorSession::issues() {
    // The checks run once per build, when the build count differs from the one last checked.
    // During a play the list from the last editing state is returned, since the world then holds
    // moved and spent objects.
    if (mode_ == EditorMode::Editing && issuesAt_ != editor_.builds()) {
        issuesAt_ = editor_.builds();
        issues_ = checks_ ? checks_(engine_.world()) : std::vector<LevelIssue>{};
    }
    return issues_;
}

bool EditorSession::PollFiles(double nowSeconds) {
    if (!watch_.Poll(nowSeconds)) return false;
    return Reload();
}

void EditorSession::SetError(const std::string& file, const std::string& path, const std::string& message) {
    hasError_ = true;
    error_ = {file, path, 0, message};
    if (!path.empty() && !file.empty()) {
        // The open scene is searched in the editor's text, which may differ from the file while
        // there are unsaved edits; other files are read from disk. Without a path the line stays 0
        // and ToString leaves it out.
        std::string text = file == editor_.file() ? editor_.text() : std::string();
        if (text.empty()) {
            std::ifstream in(dataDir_ + "/" + file, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            text = ss.str();
        }
        error_.line = LocateJsonPointerNearest(text, path).line;
    }
}

bool EditorSession::Reload() {
    if (sceneIndex_ < 0) return false;
    engine_.ForgetCachedData();
    // The scene file as it is now: when it is what the document was made
    // from, the document (with any edits and their undo steps) stays.
    std::string disk, why;
    const bool read = ReadDataFile(dataDir_ + "/" + editor_.file(), disk, why);
    const bool changed = read && disk != editor_.savedText();
    // The disk text replaces the document only if no unsaved edits would be lost, or if the
    // document has no saved text at all. With edits and a changed file, the document stays and the
    // status says so.
    const bool adopt = changed && (!editor_.dirty() || editor_.savedText().empty());
    const std::string& candidate = adopt ? disk : editor_.text();
    // Checked first in a scratch world, so a broken file leaves the scene as it is.
    LoadError le;
    SceneLoader probe(dataDir_);
    // The probe looks at the text that would be used, adopted or kept. On failure nothing but the
    // error has changed, and a running play goes on.
    if (!probe.ValidateText(editor_.file(), candidate, le)) {
        SetError(le.file, le.path, le.message);
        return false;
    }
    if (adopt) editor_.AdoptDiskText(disk);
    if (changed && !adopt) {
        status_ = editor_.file() + " changed on disk; the editor keeps its own edits (saving writes over the file)";
    }
    if (mode_ == EditorMode::Recording) {
        status_ = "the files changed while recording: no proof saved";
        // A recording can't go on over changed files. Setting the mode here also makes the choice
        // below a plain Rebuild, where Playing would start the play again.
        mode_ = EditorMode::Editing;
        ClearWorld();
        engine_.SetEditorMode(true);
        RestoreSettings(false);
    }
    bool ok = mode_ == EditorMode::Playing ? Restart() : editor_.Rebuild(why);
    if (!ok) {
        SetError(editor_.file(), "", why);
        return false;
    }
    hasError_ = false;
    ++reloads_;
    edits_.clear();
    return true;
}

// Notes which field changed, not its value, which is read from the live object later. A slider
// dragged over 30 frames leaves one entry, but the component is validated at each change.
void EditorSession::NoteEdit(GameObject& object, Component* component, const std::string& field) {
    for (const Edit& e : edits_) {
        if (e.object.get() == &object && e.objectField == (component == nullptr) && e.component.get() == component &&
            e.field == field) {
            if (component != nullptr) component->OnEditorValidate();
            return;
        }
    }
    // Whether the edit is on the object itself is stored as a flag, because a component reference
    // that has gone null would otherwise look the same.
    edits_.push_back({Ref<GameObject>(&object), Ref<Component>(component), component == nullptr, field});
    if (component != nullptr) component->OnEditorValidate();
}

bool EditorSession::CommitNotedEdits(std::string& error) {
    // All at once: writing builds the scene again, which ends the objects noted.
    std::vector<SceneEditor::LiveField> fields;
    for (const Edit& e : edits_) {
        GameObject* o = e.object.get();
        // Skips notes whose object or component has been destroyed since, as there is no live
        // value left to read.
        if (o == nullptr || (!e.objectField && e.component.get() == nullptr)) continue;
        fields.push_back({o, e.objectField ? nullptr : e.component.get(), e.field});
    }
    edits_.clear();
    return editor_.WriteLiveFields(fields, error);
}

// Describes the selected object's noted edits with their current values, or returns an empty
// string when it has none. Fields that weren't edited stay out, so the result is a fragment and
// not the whole object.
std::string EditorSession::ChangedFieldsJson() const {
    GameObject* o = selected();
    if (o == nullptr) return "";
    Json out = Json::object();
    Json components = Json::array();
    bool any = false;
    auto vec = [](const Vec3& v) { return Json::array({v.x, v.y, v.z}); };
    for (const Edit& e : edits_) {
        if (e.object.get() != o || !e.objectField) continue;
        any = true;
        const Transform& t = o->transform();
        if (e.field == "name") out["name"] = o->name;
        if (e.field == "active") out["active"] = o->activeSelf();
        if (e.field == "layer") out["layer"] = o->layer;
        if (e.field == "transform/position") out["transform"]["position"] = vec(t.localPosition());
        if (e.field == "transform/rotation") out["transform"]["rotation"] = vec(t.localEulerAngles());
        if (e.field == "transform/scale") out["transform"]["scale"] = vec(t.localScale());
    }
    // Components in the object's order, each with its edited fields in table order.
    for (const auto& owned : o->components()) {
        Component* c = owned.get();
        // typeid on the dereferenced pointer gives the component's actual class, which is what the
        // registry is searched by. Unregistered types have no field table and are passed over.
        const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(std::type_index(typeid(*c)));
        if (info == nullptr) continue;
        Json cj = Json::object();
        for (const FieldInfo& f : info->fields) {
            bool edited = std::any_of(edits_.begin(), edits_.end(),
                                      [&](const Edit& e) { return e.component.get() == c && e.field == f.name; });
            if (edited) cj[f.name] = WriteJsonValue(*f.type, info->FieldAddress(f, *c));
        }
        // Tested before "type" is added, since that key would make each component look edited.
        if (cj.empty()) continue;
        cj["type"] = info->name;
        components.push_back(cj);
        any = true;
    }
    if (!any) return "";
    if (!components.empty()) out["components"] = components;
    // The name says which object the fields belong to.
    if (!out.contains("name")) out["name"] = o->name;
    return out.dump(2);
}

}  // namespace wobble
