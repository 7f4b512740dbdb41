// EditorSession: the level designer's editor around a running game, without
// any window code, so tests drive it headless. It owns the editor's clock
// (pause, step, time scale), its free camera, the overlay switches, the
// selection, the edits made in the inspector and the hot reload of the open
// scene: a change to the scene file or to a prefab or material it uses
// reloads the scene in place; a file that does not load leaves the last good
// scene playing and keeps its error (file, JSON path, line) for the panels.
//
//   EditorSession s(engine, dataDir);
//   s.Open(sceneIndex);
//   for (;;) { s.PollFiles(now); engine.RunFrame(s.NextFrameDelta(wallDelta)); }
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/editor/editor_clock.h"
#include "engine/editor/free_camera.h"
#include "engine/editor/scene_watch.h"

namespace wobble {

class Engine;
class GameObject;
class Component;
class DebugDraw;

struct OverlaySwitches {
    bool gizmos = true;     // the components' own authoring aids
    bool colliders = true;  // every collider, solid and trigger
    bool particles = true;  // the soft bodies' particles
    bool contacts = true;   // the soft bodies' latest contacts
    bool velocity = true;   // the player's velocity line
    bool route = true;      // the level's route for the route bot
};

// A load error as the panels show it.
struct EditorError {
    std::string file;
    std::string path;  // JSON pointer, may be empty
    int line = 0;      // 0 when unknown
    std::string message;
    std::string ToString() const;
};

class EditorSession {
public:
    EditorSession(Engine& engine, std::string dataDir);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // The game's part: which components draw the velocity line (the rest are
    // gizmos), and the overlay of the level's route.
    void SetVelocityDrawer(std::function<bool(const Component&)> isVelocity) { isVelocity_ = std::move(isVelocity); }
    void SetRouteOverlay(std::function<void(DebugDraw&)> draw) { routeOverlay_ = std::move(draw); }

    // Loads scene `index` of the engine's scenes now and watches its files.
    bool Open(int index, std::string& error);
    const std::string& sceneFile() const { return sceneFile_; }

    // --- time ---
    EditorClock& clock() { return clock_; }
    float NextFrameDelta(float wallSeconds);
    // Reloads the open scene from its files, as the game's retry would.
    bool Restart();

    // --- view and overlays ---
    FreeCamera& freeCamera() { return camera_; }
    // Takes the view over from the game's rendering camera.
    void EngageFreeCamera();
    OverlaySwitches& overlays() { return overlays_; }

    // --- hot reload ---
    // Looks at the files (a few times a second) and reloads on a change; true when it reloaded.
    bool PollFiles(double nowSeconds);
    // Reloads now; false (with lastError set) when the files do not load.
    bool Reload();
    const std::vector<std::string>& watchedFiles() const { return watch_.files(); }
    bool hasError() const { return hasError_; }
    const EditorError& lastError() const { return error_; }
    int reloads() const { return reloads_; }

    // --- selection and edits ---
    GameObject* selected() const { return selected_.get(); }
    void Select(GameObject* object);
    // The inspector changed a field ("" component: the object's own name,
    // active, layer or transform part, named by `field`); runs the component's
    // editor validate at once.
    void NoteEdit(GameObject& object, Component* component, const std::string& field);
    // The selected object's edited fields in the level format, or "" when none.
    std::string ChangedFieldsJson() const;

private:
    void FollowScene();
    void SetError(const std::string& file, const std::string& path, const std::string& message);
    static std::string PathOf(const GameObject& object);
    GameObject* FindByPath(const std::string& path) const;

    Engine& engine_;
    std::string dataDir_;
    int sceneIndex_ = -1;
    std::string sceneFile_;
    EditorClock clock_;
    FreeCamera camera_;
    OverlaySwitches overlays_;
    SceneWatch watch_;
    bool hasError_ = false;
    EditorError error_;
    int reloads_ = 0;
    Ref<GameObject> selected_;
    struct Edit {
        Ref<GameObject> object;
        Ref<Component> component;
        bool objectField = false;  // the object's own name, active, layer or transform
        std::string field;
    };
    std::vector<Edit> edits_;
    std::function<bool(const Component&)> isVelocity_;
    std::function<void(DebugDraw&)> routeOverlay_;
};

}  // namespace wobble
