// EditorPanels: the editor's Dear ImGui panels over the game view (desktop
// build only), and what the mouse and keys do in the view. Editor: play,
// play from here, record the proof, stop, pause, step, time scale, save,
// undo and redo, the handle mode, the free camera, the overlays, hot reload
// and its last error. Palette: the prefabs, grouped, to drag into the view.
// Scene: the object tree (click, ctrl- or shift-click to add; drag onto an
// object to reparent; right-click to duplicate, rename or delete). Inspector:
// the selection's transform and every authored field, edited live and
// written into the scene when let go. Checks: the level's findings, each one
// selecting its object.
//
// Everything the panels change goes through the session's edit layer, as the
// view's handles do (ViewTools). Without an SDL window (offscreen screenshots
// and the editor's demo) the caller gives the size and the input (FeedInput).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math/vec2.h"

namespace wobble {

class Engine;
class EditorSession;
class GameObject;
class ViewTools;
struct FieldType;

// What the editor offers for a float field, by its path
// ("PlayerController/regular/dragCoeff"): a range, and a heading shown above it.
struct FieldHint {
    bool ranged = false;
    float min = 0.0f, max = 0.0f;
    const char* heading = nullptr;
};
using FieldHints = std::function<FieldHint(const std::string& path)>;

// The mouse and keys of one frame, for panels without a window.
struct PanelInput {
    Vec2 mouse{-1, -1};  // window points, y down
    bool buttons[3] = {false, false, false};  // left, right, middle
    float wheel = 0.0f;
    bool shift = false, ctrl = false, alt = false;
    std::vector<int> keys;  // SDL scancodes pressed this frame
    std::string text;       // characters typed this frame
};

class EditorPanels {
public:
    EditorPanels();
    ~EditorPanels();
    EditorPanels(const EditorPanels&) = delete;
    EditorPanels& operator=(const EditorPanels&) = delete;

    // sdlWindow and glContext: the window's (SDL_Window*, SDL_GLContext), or
    // null for offscreen drawing. A GL context must be current.
    bool Init(void* sdlWindow, void* glContext, std::string& error);
    void SetHints(FieldHints hints) { hints_ = std::move(hints); }
    // Hands one SDL event to the panels (the platform's event hook).
    void ProcessEvent(const void* sdlEvent);
    // Offscreen: the input of the next frame.
    void FeedInput(const PanelInput& input) { input_ = input; }

    // One frame of panels: `width` x `height` is the frame in pixels, `scale`
    // pixels per panel point (high-DPI windows), dt the wall-clock seconds.
    void Frame(EditorSession& session, ViewTools& tools, Engine& engine, int width, int height, float scale, float dt);
    // Draws them into the bound framebuffer.
    void Render();

    bool wantsMouse() const;
    bool wantsKeyboard() const;
    // The text "copy as JSON" put on the clipboard last ("" when none).
    const std::string& lastCopied() const { return copied_; }
    // The latest refusal or failure of an edit, a save or a play ("" when none).
    const std::string& message() const { return message_; }

    // Where an item was drawn in the latest frame (window points): the
    // editor's demo and tests find what to click by it. Keys: "palette:<prefab>",
    // "palette:filter", "button:<label>", "inspector:<field>".
    bool ItemRect(const std::string& key, Vec2& min, Vec2& max) const;

    // The window asked to close with edits not saved: the panels ask.
    void AskToQuit() { askQuit_ = true; }
    bool quitConfirmed() const { return quitConfirmed_; }

private:
    void Controls(EditorSession& s, ViewTools& tools, Engine& e);
    void Palette(EditorSession& s, ViewTools& tools);
    void Tree(EditorSession& s, Engine& e);
    void TreeNode(EditorSession& s, GameObject& o);
    void Inspector(EditorSession& s);
    void Checks(EditorSession& s);
    void QuitDialog(EditorSession& s);
    void ViewInput(EditorSession& s, ViewTools& tools, Engine& e, int width, int height);
    void Keys(EditorSession& s, ViewTools& tools, Engine& e, int width, int height);
    void ApplyPending(EditorSession& s);
    bool EditValue(const std::string& label, const std::string& path, const FieldType& type, void* value);
    void Say(const std::string& what) { message_ = what; }
    // Notes where the item just drawn is, under `key`.
    void Mark(const std::string& key);
    bool Button(const char* label);

    bool ready_ = false;
    bool offscreen_ = false;
    FieldHints hints_;
    PanelInput input_;
    PanelInput previous_;
    std::string copied_;
    std::string message_;
    float fps_ = 0.0f;
    float scale_ = 1.0f;
    int height_ = 0;
    // A prefab being dragged out of the palette, and the palette's filter.
    std::string paletteDrag_;
    std::string filter_;
    struct Rect {
        std::string key;
        Vec2 min, max;
    };
    std::vector<Rect> rects_;
    // The inspector let go of a field: its edits go into the scene at the frame's end.
    bool commitEdits_ = false;
    // One tree action a frame, done once the panels are drawn (it rebuilds the scene).
    enum class Action { None, Select, Toggle, Reparent, Duplicate, Delete, Rename, Top };
    Action action_ = Action::None;
    GameObject* actionObject_ = nullptr;
    std::string actionText_;
    GameObject* renaming_ = nullptr;
    std::string renameText_;
    bool askQuit_ = false;
    bool quitConfirmed_ = false;
};

}  // namespace wobble
