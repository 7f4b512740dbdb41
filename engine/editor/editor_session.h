// EditorSession: the level designer's editor around the game, without any
// window code, so tests drive it headless. It owns the edit layer
// (SceneEditor: the document, the edits, undo, saving), the editor's clock
// (pause, step, time scale), its free camera, the overlay switches, the hot
// reload of the open scene, the play modes and the level's checks.
//
// The scene opens for editing: built from the document and standing still.
// Play runs it from the level's start (or with the jelly where the designer
// points: play from here); Stop goes back to editing with the scene as it was
// before play. Record plays from the start on fixed 1/60 s frames, the way a
// headless replay runs, writes down the fingers, and when the level is won
// saves them beside the level (scenes/proofs/level3.fingers), which the tests
// replay.
//
// A change to the scene file or to a prefab or material it uses reloads the
// scene in place: the document and its undo steps stay when the scene file
// itself did not change; a file that does not load leaves the last good scene
// and keeps its error (file, JSON path, line) for the panels.
//
//   EditorSession s(engine, dataDir);
//   s.Open(sceneIndex, error);
//   for (;;) { s.PollFiles(now); engine.RunFrame(s.NextFrameDelta(wallDelta)); s.AfterFrame(); }
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/editor/editor_clock.h"
#include "engine/editor/free_camera.h"
#include "engine/editor/scene_editor.h"
#include "engine/editor/scene_watch.h"
#include "engine/input/finger_script.h"
#include "engine/math/vec3.h"
#include "engine/settings/settings_store.h"

namespace wobble {

class Engine;
class GameObject;
class Component;
class DebugDraw;
class World;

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

// One finding of the level's checks: what is wrong, and the object it is about.
struct LevelIssue {
    std::string message;
    Ref<GameObject> object;
};

enum class EditorMode { Editing, Playing, Recording };

// How a played level stands, as the game tells it.
enum class PlayOutcome { Playing, Won, Lost };

class EditorSession {
public:
    EditorSession(Engine& engine, std::string dataDir);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // --- the game's part ---
    // Which components draw the velocity line (the rest are gizmos), and the
    // overlay of the level's route.
    void SetVelocityDrawer(std::function<bool(const Component&)> isVelocity) { isVelocity_ = std::move(isVelocity); }
    void SetRouteOverlay(std::function<void(DebugDraw&)> draw) { routeOverlay_ = std::move(draw); }
    // The level's checks, run on the scene as it stands after each edit.
    void SetLevelChecks(std::function<std::vector<LevelIssue>(World&)> checks) { checks_ = std::move(checks); }
    // Whether the played level is won or lost yet.
    void SetOutcome(std::function<PlayOutcome()> outcome) { outcome_ = std::move(outcome); }
    // The object that is the jelly (play from here puts it at the pointer).
    void SetPlayerFinder(std::function<bool(const GameObject&)> isPlayer) { isPlayer_ = std::move(isPlayer); }
    // Whatever the engine draws over the scene in the editor besides the
    // overlays (the handles of the view tools).
    void SetToolOverlay(std::function<void(DebugDraw&)> draw) { toolOverlay_ = std::move(draw); }
    // The game's random numbers start from this at every play, as in the program.
    static constexpr std::uint64_t kPlaySeed = 0x5eed;
    // The editing view: side on, this far in front of the level's plane, and
    // this far ahead of the jelly (world units), with this lens (degrees).
    static constexpr float kEditDistance = 22.0f;
    static constexpr float kEditLookAhead = 7.0f;
    static constexpr float kEditFieldOfView = 60.0f;

    // Loads scene `index` of the engine's scenes for editing and watches its
    // files. `newText`: the scene is not on disk yet and starts as this text.
    bool Open(int index, std::string& error, const std::string* newText = nullptr);
    const std::string& sceneFile() const { return editor_.file(); }
    SceneEditor& editor() { return editor_; }

    // --- playing ---
    EditorMode mode() const { return mode_; }
    bool Play(std::string& error);
    bool PlayFrom(const Vec3& world, std::string& error);
    bool RecordProof(std::string& error);
    // Back to editing, the scene built again as the document has it.
    void StopPlay();
    // After each frame: a recorded play writes down the frame's fingers and
    // ends when the level is won (the proof is saved) or lost.
    void AfterFrame();
    // What happened last (a saved proof, a lost recording), for the panels.
    const std::string& status() const { return status_; }
    // Where a scene's recorded proof is kept: proofs/<name>.fingers beside it.
    static std::string ProofFileFor(const std::string& sceneFile);

    // --- time ---
    EditorClock& clock() { return clock_; }
    // The delta for the next frame: none while editing, fixed 1/60 s while recording.
    float NextFrameDelta(float wallSeconds);
    // Editing: builds the scene again; playing: plays again from the start.
    bool Restart();

    // --- view and overlays ---
    FreeCamera& freeCamera() { return camera_; }
    // Takes the view over from the game's rendering camera.
    void EngageFreeCamera();
    OverlaySwitches& overlays() { return overlays_; }

    // --- the level's checks ---
    const std::vector<LevelIssue>& issues();

    // --- hot reload ---
    // Looks at the files (a few times a second) and reloads on a change; true when it reloaded.
    bool PollFiles(double nowSeconds);
    // Reloads now; false (with lastError set) when the files do not load.
    bool Reload();
    const std::vector<std::string>& watchedFiles() const { return watch_.files(); }
    bool hasError() const { return hasError_; }
    const EditorError& lastError() const { return error_; }
    int reloads() const { return reloads_; }

    // --- selection and the inspector's edits ---
    GameObject* selected() const { return editor_.primary(); }
    void Select(GameObject* object) { editor_.Select(object); }
    // The inspector changed a field live ("" component: the object's own
    // name, active, layer or transform part, named by `field`); runs the
    // component's editor validate at once. CommitNotedEdits writes them into
    // the document (one undo step) when the inspector lets go while editing;
    // changes made while playing stay with the play.
    void NoteEdit(GameObject& object, Component* component, const std::string& field);
    bool CommitNotedEdits(std::string& error);
    // The selected object's edited fields in the level format, or "" when none.
    std::string ChangedFieldsJson() const;

private:
    void FollowScene();
    void SetError(const std::string& file, const std::string& path, const std::string& message);
    bool StartPlay(EditorMode mode, const std::string* text, std::string& error);
    void RestoreSettings(bool empty);
    // Every object gone, those that survive scene loads too: a play starts
    // from nothing, as the program does.
    void ClearWorld();
    void BackToEditing();
    // The free camera for editing: where it was, or side on to the level.
    void EditingView();

    Engine& engine_;
    std::string dataDir_;
    SceneEditor editor_;
    int sceneIndex_ = -1;
    EditorMode mode_ = EditorMode::Editing;
    bool playFromHere_ = false;
    Vec3 editView_{};
    bool hasEditView_ = false;
    Vec3 playFrom_{};
    EditorClock clock_;
    FreeCamera camera_;
    OverlaySwitches overlays_;
    SceneWatch watch_;
    bool hasError_ = false;
    EditorError error_;
    int reloads_ = 0;
    std::string status_;
    FingerRecorder recorder_;
    std::int64_t recordFrame_ = 0;
    std::map<std::string, SettingsStore::Value> settingsAtOpen_;
    std::vector<LevelIssue> issues_;
    int issuesAt_ = -1;  // the build the issues were found on
    struct Edit {
        Ref<GameObject> object;
        Ref<Component> component;
        bool objectField = false;  // the object's own name, active, layer or transform
        std::string field;
    };
    std::vector<Edit> edits_;
    std::function<bool(const Component&)> isVelocity_;
    std::function<void(DebugDraw&)> routeOverlay_;
    std::function<void(DebugDraw&)> toolOverlay_;
    std::function<std::vector<LevelIssue>(World&)> checks_;
    std::function<PlayOutcome()> outcome_;
    std::function<bool(const GameObject&)> isPlayer_;
};

}  // namespace wobble
