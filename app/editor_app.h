// EditorApp: the level designer's editor as a program runs it: the engine in
// editor mode with its renderer, the session (edit layer, play, proofs, hot
// reload), the view tools and the panels, in a window or offscreen. Offscreen
// there is no mouse: SetHand gives the frame's pointer and keys, which go to
// the panels and, while playing, to the game as its finger, as a window's
// mouse does. `wobble --editor` runs it in a loop; the editor's demo drives it
// by hand to build a level and take the pictures.
//
//   auto app = EditorApp::Create(options, error);
//   while (app->running()) app->Frame(wallSeconds);
#pragma once

#include <memory>
#include <string>

#include "engine/editor/imgui/editor_panels.h"

namespace wobble {

class Engine;
class EditorSession;
class ViewTools;
class HeadlessPlatform;

struct EditorAppOptions {
    std::string dataDir;
    std::string sceneFile;    // a scene under the data folder (may be new), or
    int level = 1;            // a scene of the list
    std::string settingsDir;  // "" keeps the settings in memory
    bool offscreen = false;
    bool fullscreen = false;
    int fps = 60;
};

class EditorApp {
public:
    // The editor's window and offscreen frame: room for the panels beside a portrait game.
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

    static std::unique_ptr<EditorApp> Create(const EditorAppOptions& options, std::string& error);
    ~EditorApp();
    EditorApp(const EditorApp&) = delete;
    EditorApp& operator=(const EditorApp&) = delete;

    // One frame: files looked at, the pointer to the game or the view tools,
    // the game's frame, the panels; shown in a window.
    void Frame(float wallSeconds);
    // The wall-clock length of the frame just shown (a window's; offscreen 1/60 s).
    float WallDelta();
    // The window is open (offscreen: always); with unsaved edits, closing it asks first.
    bool running();
    // Offscreen: the pointer and keys of the next frame (window points, y down).
    void SetHand(const PanelInput& hand);
    // Whether frames are drawn (the demo draws only those it takes a picture of).
    void SetDrawing(bool on);
    // Offscreen: the last frame with its panels, as a PNG.
    bool Screenshot(const std::string& file, std::string& error);

    EditorSession& session();
    ViewTools& tools();
    Engine& engine();
    bool hasPanels() const { return havePanels_; }
    // The panels, or null in a build without Dear ImGui.
    const EditorPanels* panels() const { return panels_.get(); }

private:
    EditorApp();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    // After impl_: the panels go first, while the GL context still lives. Made
    // (and deleted) only where the panels are built in.
    std::unique_ptr<EditorPanels, void (*)(EditorPanels*)> panels_{nullptr, nullptr};
    bool havePanels_ = false;
};

}  // namespace wobble
