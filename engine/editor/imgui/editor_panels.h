// EditorPanels: the editor's Dear ImGui panels over the game view (desktop
// build only): the controls (pause, step, time scale, restart, the free
// camera, the overlay switches, hot reload and its last error), the object
// tree, and the inspector, which reads and edits the selected object's
// transform and every authored field live through the loader's field table.
// It also turns the mouse and keys the panels do not take into editor input:
// right or middle drag pans the free camera, the wheel zooms.
// Without an SDL window (offscreen screenshots) the caller gives the size.
#pragma once

#include <functional>
#include <string>

namespace wobble {

class Engine;
class EditorSession;
struct FieldType;

// What the editor offers for a float field, by its path
// ("PlayerController/regular/dragCoeff"): a range, and a heading shown above it.
struct FieldHint {
    bool ranged = false;
    float min = 0.0f, max = 0.0f;
    const char* heading = nullptr;
};
using FieldHints = std::function<FieldHint(const std::string& path)>;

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

    // One frame of panels: `width` x `height` is the frame in pixels, `scale`
    // pixels per panel point (high-DPI windows), dt the wall-clock seconds.
    void Frame(EditorSession& session, Engine& engine, int width, int height, float scale, float dt);
    // Draws them into the bound framebuffer.
    void Render();

    bool wantsMouse() const;
    bool wantsKeyboard() const;
    // The text "copy as JSON" put on the clipboard last ("" when none).
    const std::string& lastCopied() const { return copied_; }

private:
    void Controls(EditorSession& s, Engine& e);
    void Tree(EditorSession& s, Engine& e);
    void Inspector(EditorSession& s);
    void EditorInput(EditorSession& s, int height);
    bool EditValue(const std::string& label, const std::string& path, const FieldType& type, void* value);

    bool ready_ = false;
    bool offscreen_ = false;
    FieldHints hints_;
    std::string copied_;
    float fps_ = 0.0f;
};

}  // namespace wobble
