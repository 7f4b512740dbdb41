/*
 * Keeps an editing session in step with the engine's world: it installs the drawing callbacks,
 * follows the active scene, reloads it when its files change and records which fields were edited.
 * Reload tries the files in a probe loader before replacing the world's scene, then finds the
 * selection again by its path. Edits hold references and field names but no values, so the JSON
 * export reads those from the live objects. Reload needs a scene index, which Open or the
 * per-frame scene check sets first.
 */
#include "engine/editor/editor_session.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/camera/camera.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/editor/editor_overlays.h"
#include "engine/editor/json_locate.h"
#include "engine/runtime/engine.h"
#include "engine/scene_io/json_fields.h"
#include "engine/scene_io/scene_loader.h"

namespace wobble {

std::string EditorError::ToString() const {
    std::string s = file;
    if (!path.empty()) s += ": " + path;
    if (line > 0) s += " (line " + std::to_string(line) + ")";
    return s + ": " + message;
}

EditorSession::EditorSession(Engine& engine, std::string dataDir) : engine_(engine), dataDir_(std::move(dataDir)) {
    engine_.SetEditorMode(true);
    // Both callbacks capture this, so the destructor has to replace them with null, and the engine
    // must outlive the session.
    engine_.SetComponentGizmoFilter([this](const Component& c) {
        // While no velocity test is set, every component follows the gizmos switch.
        bool velocity = isVelocity_ && isVelocity_(c);
        return velocity ? overlays_.velocity : overlays_.gizmos;
    });
    engine_.SetEditorOverlay([this](DebugDraw& dd) {
        if (overlays_.colliders) editor_overlays::DrawColliders(engine_.physics(), dd);
        if (overlays_.particles || overlays_.contacts) {
            editor_overlays::DrawSoftBodies(engine_.softBodies(), dd, overlays_.particles, overlays_.contacts);
        }
        if (overlays_.route && routeOverlay_) routeOverlay_(dd);
    });
}

EditorSession::~EditorSession() {
    engine_.SetComponentGizmoFilter(nullptr);
    engine_.SetEditorOverlay(nullptr);
}

bool EditorSession::Open(int index, std::string& error) {
    World& w = engine_.world();
    if (!w.LoadSceneNow(index, error)) return false;
    FollowScene();
    return true;
}

void EditorSession::FollowScene() {
    int index = engine_.world().activeSceneIndex();
    const SceneList& list = engine_.sceneList();
    if (index < 0 || index >= list.count()) return;
    // NextFrameDelta comes through here every frame, so the watch is set up again only when the
    // index changes; until then a stored error stays for the panels.
    if (index == sceneIndex_ && !sceneFile_.empty()) return;
    sceneIndex_ = index;
    sceneFile_ = list.scenes[static_cast<std::size_t>(index)].file;
    watch_.Watch(dataDir_, sceneFile_);
    hasError_ = false;
}

float EditorSession::NextFrameDelta(float wallSeconds) {
    // The game may have moved on to another scene (continue, retry).
    FollowScene();
    return clock_.FrameDelta(wallSeconds, engine_.world().time());
}

bool EditorSession::Restart() { return Reload(); }

void EditorSession::EngageFreeCamera() {
    if (Camera* cam = Camera::Main(engine_.world())) {
        camera_.Engage(cam->transform().position(), cam->transform().rotation(), cam->fieldOfView);
    } else {
        // Without a game camera the view starts 15 units from the z = 0 plane, which equals the
        // free camera's default focus distance.
        camera_.Engage({0, 2, -15}, Quat::Identity(), 60.0f);
    }
}

bool EditorSession::PollFiles(double nowSeconds) {
    // A failed reload also returns false, with its reason kept in the error.
    if (!watch_.Poll(nowSeconds)) return false;
    return Reload();
}

void EditorSession::SetError(const std::string& file, const std::string& path, const std::string& message) {
    hasError_ = true;
    error_ = {file, path, 0, message};
    if (!path.empty() && !file.empty()) {
        std::ifstream in(dataDir_ + "/" + file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        error_.line = JsonPointerLine(ss.str(), path);
    }
}

bool EditorSession::Reload() {
    if (sceneIndex_ < 0) return false;
    // Loading replaces the scene's objects, so the selection is carried across as a path, taken
    // while the old object still exists.
    std::string selectedPath = selected_ ? PathOf(*selected_) : std::string();
    engine_.ForgetCachedData();
    // Checked first in a scratch world, so a broken file leaves the scene playing.
    LoadError le;
    SceneLoader probe(dataDir_);
    if (!probe.Validate(sceneFile_, le)) {
        SetError(le.file, le.path, le.message);
        return false;
    }
    std::string error;
    if (!engine_.world().LoadSceneNow(sceneIndex_, error)) {
        SetError(sceneFile_, "", error);
        return false;
    }
    hasError_ = false;
    ++reloads_;
    // The recorded edits refer to objects of the replaced scene.
    edits_.clear();
    selected_ = selectedPath.empty() ? nullptr : FindByPath(selectedPath);
    return true;
}

void EditorSession::Select(GameObject* object) { selected_ = object; }

std::string EditorSession::PathOf(const GameObject& object) {
    std::string path = object.name;
    // Built from the object upwards: Wheel under Arm under Car gives "Car/Arm/Wheel".
    for (const Transform* t = object.transform().parent(); t != nullptr; t = t->parent()) {
        path = t->gameObject().name + "/" + path;
    }
    return path;
}

GameObject* EditorSession::FindByPath(const std::string& path) const {
    std::size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (GameObject* r : engine_.world().roots()) {
        // Roots may share a name, so one without the wanted child does not end the search. For
        // "Car/Arm/Wheel" the root name is Car and Find gets "Arm/Wheel".
        if (r->name != rootName || r->IsDestroyRequested()) continue;
        if (slash == std::string::npos) return r;
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

void EditorSession::NoteEdit(GameObject& object, Component* component, const std::string& field) {
    for (const Edit& e : edits_) {
        // objectField is compared as well as the pointer: a component edit whose reference has
        // become null would otherwise pass for an edit of the object itself. A repeated edit adds
        // no entry but still validates.
        if (e.object.get() == &object && e.objectField == (component == nullptr) && e.component.get() == component &&
            e.field == field) {
            if (component != nullptr) component->OnEditorValidate();
            return;
        }
    }
    edits_.push_back({Ref<GameObject>(&object), Ref<Component>(component), component == nullptr, field});
    if (component != nullptr) component->OnEditorValidate();
}

std::string EditorSession::ChangedFieldsJson() const {
    GameObject* o = selected_.get();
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
        // typeid on the dereferenced pointer gives the component's actual class, which is the
        // registry's key; unregistered types are left out of the output.
        const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(std::type_index(typeid(*c)));
        if (info == nullptr) continue;
        Json cj = Json::object();
        for (const FieldInfo& f : info->fields) {
            bool edited = std::any_of(edits_.begin(), edits_.end(),
                                      [&](const Edit& e) { return e.component.get() == c && e.field == f.name; });
            if (edited) cj[f.name] = WriteJsonValue(*f.type, info->FieldAddress(f, *c));
        }
        // The type is added only after this test, since adding it earlier would make unedited
        // components look non-empty.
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
