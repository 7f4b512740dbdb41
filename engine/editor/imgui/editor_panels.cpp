/*
 * Draws the editor's ImGui windows and turns the pointer and keys into calls on the session, its
 * scene editor and the view tools. Init has to succeed before Frame does anything; Frame feeds
 * input, builds the windows, handles the view and the shortcuts, and Render then draws what Frame
 * built. Commands from the scene tree and the checks list wait in action_, and finished inspector
 * edits in commitEdits_, until ApplyPending runs at the end of the frame, so objects are not moved
 * or deleted while the tree is being walked. A palette drag lives in paletteDrag_ across frames:
 * Palette starts it and ViewInput carries it into the view.
 */
#include "engine/editor/imgui/editor_panels.h"

#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/camera/camera.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/editor/editor_session.h"
#include "engine/editor/editor_view.h"
#include "engine/editor/view_tools.h"
#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/core/asset_paths.h"
#include "engine/runtime/engine.h"

namespace wobble {

namespace {

const ImVec4 kErrorColor{1.0f, 0.45f, 0.4f, 1.0f};
const ImVec4 kGoodColor{0.5f, 1.0f, 0.55f, 1.0f};
constexpr float kPanelWidth = 330.0f;

// The palette's groups, by the start of a prefab's name, with the colour of
// their kind's gizmos as the mark beside each name.
struct PaletteGroup {
    const char* title;
    std::vector<const char*> prefixes;
    ImVec4 mark;
    bool open;
};
// Order matters: GroupOf returns the index of the first group with a matching prefix, and Palette
// uses that index for the mark and the heading. The last entry takes what the first four leave, so
// a new group goes before it, and the 4 in GroupOf and the 5 in Palette change with it.
const PaletteGroup kGroups[] = {
    {"Elements", {"element_"}, {1.0f, 0.3f, 0.25f, 1.0f}, true},
    {"Blocks", {"level_ground", "level_slope", "level_sticky_wall", "level_damage_volume", "level_jump_target"},
     {1.0f, 0.55f, 0.1f, 1.0f}, true},
    {"Decor", {"decor_"}, {0.45f, 0.8f, 0.45f, 1.0f}, false},
    {"Hints", {"level_hint"}, {1.0f, 0.85f, 0.2f, 1.0f}, false},
    {"Level", {""}, {0.6f, 0.7f, 1.0f, 1.0f}, false},  // the rest: managers, camera, overlay, player, bounds
};

// Compares the start of the name alone: "element_x" gives 0, "level_ground_x" gives 1,
// "level_hint_x" gives 3, while "camera_rig" matches no prefix and falls through to 4.
int GroupOf(const std::string& prefab) {
    for (int g = 0; g < 4; ++g) {
        for (const char* p : kGroups[g].prefixes) {
            if (prefab.rfind(p, 0) == 0) return g;
        }
    }
    return 4;
}

}  // namespace

EditorPanels::EditorPanels() = default;

// An Init that failed has already undone its own steps and left ready_ false, so there is nothing
// to undo here. The backends keep their data in the ImGui context and have to shut down before it
// is destroyed.
EditorPanels::~EditorPanels() {
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    if (!offscreen_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// A null window selects offscreen use: no SDL backend, with input taken from input_ instead. Each
// failure tears down what was set up so far, sets `error` and leaves ready_ false, which turns
// Frame, Render and the event calls into no-ops.
bool EditorPanels::Init(void* sdlWindow, void* glContext, std::string& error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the layout is the editor's, not a file's
    std::string font = AssetFile("fonts/DejaVuSans.ttf");
    // With no font added, ImGui builds its atlas from its built-in one, so an empty path still
    // gives readable panels.
    if (!font.empty()) io.Fonts->AddFontFromFileTTF(font.c_str(), 15.0f);
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 4.0f;
    ImGui::GetStyle().Alpha = 0.96f;
    offscreen_ = sdlWindow == nullptr;
    if (!offscreen_ && !ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext)) {
        error = "the panels cannot attach to the window";
        ImGui::DestroyContext();
        return false;
    }
    // The SDL backend would fill in the key map. KeyMap holds indices into KeysDown, and Frame
    // sets KeysDown from input_.keys, so those keys have to be SDL scancodes too.
    if (offscreen_) {
        // No window draws a pointer over the pictures: the panels draw one.
        io.MouseDrawCursor = true;
        // The keys ImGui's own widgets use, as the SDL backend maps them.
        io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
        io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
        io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
        io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
        io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
        io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
        io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
        io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
        io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
        io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
        io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
        io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
        io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
        io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
        io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
        io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
        io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
    }
    // Needs a current OpenGL context that takes this GLSL version. On failure the SDL backend is
    // shut down only where it was started.
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the panels cannot draw with this OpenGL";
        if (!offscreen_) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    ready_ = true;
    return true;
}

// Offscreen events are dropped, since input_ is the source there.
void EditorPanels::ProcessEvent(const void* sdlEvent) {
    if (ready_ && !offscreen_) ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
}

// ImGui works these flags out in NewFrame, so between frames they tell of the latest one. Before
// Init they are false and the panels claim no input.
bool EditorPanels::wantsMouse() const { return ready_ && ImGui::GetIO().WantCaptureMouse; }
bool EditorPanels::wantsKeyboard() const { return ready_ && ImGui::GetIO().WantCaptureKeyboard; }

// `width` and `height` are frame pixels, while the panels work in points: 2560 pixels at scale 2
// are 1280 points. The windows come first because the view's input depends on what they claimed
// this frame, such as a palette drag that has just begun.
void EditorPanels::Frame(EditorSession& session, ViewTools& tools, Engine& engine, int width, int height, float scale, float dt) {
    if (!ready_) return;
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplOpenGL3_NewFrame();
    // A scale of zero or less would break the divisions below, so it counts as 1.
    scale_ = scale > 0.0f ? scale : 1.0f;
    height_ = height;
    if (offscreen_) {
        io.DisplaySize = ImVec2(static_cast<float>(width) / scale_, static_cast<float>(height) / scale_);
        io.DisplayFramebufferScale = ImVec2(scale_, scale_);
        // ImGui asserts on a delta that is not above zero after its first frame, so a standing
        // clock still passes 1/60 s here.
        io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
        io.MousePos = ImVec2(input_.mouse.x, input_.mouse.y);
        for (int b = 0; b < 3; ++b) io.MouseDown[b] = input_.buttons[b];
        io.MouseWheel = input_.wheel;
        io.KeyShift = input_.shift;
        io.KeyCtrl = input_.ctrl;
        io.KeyAlt = input_.alt;
        // Last frame's keys go up before this frame's go down. A key in both lists stays held and
        // can repeat; one missing from input_ is released.
        for (int k : previous_.keys) io.KeysDown[k] = false;
        for (int k : input_.keys) io.KeysDown[k] = true;
        for (char c : input_.text) io.AddInputCharacter(static_cast<unsigned char>(c));
        // Copied before the clearing below, so the next frame knows which keys to let go. Keys,
        // text and wheel last one frame; the pointer, buttons and modifiers stay until input_ is
        // changed.
        previous_ = input_;
        input_.keys.clear();
        input_.text.clear();
        input_.wheel = 0.0f;
    } else {
        ImGui_ImplSDL2_NewFrame();
    }
    ImGui::NewFrame();
    // Mark fills this again as the widgets are drawn, so ItemRect answers for the latest frame and
    // not for a widget that has gone.
    rects_.clear();
    tools.SetPixelScale(scale_);
    // Zero means no value yet, and the first frame takes ImGui's rate as it is. After that a frame
    // counts for a twentieth: from 60, one reading of 30 shows 58.5.
    fps_ = fps_ == 0.0f ? io.Framerate : fps_ * 0.95f + io.Framerate * 0.05f;
    Controls(session, tools, engine);
    Palette(session, tools);
    Tree(session, engine);
    Inspector(session);
    Checks(session);
    QuitDialog(session);
    // This and Keys stay ahead of ImGui::Render, which ends the frame and empties the wheel and
    // the typed characters they read.
    ViewInput(session, tools, engine, width, height);
    Keys(session, tools, engine, width, height);
    ImGui::Render();
    // Last, when no panel still holds a pointer into the scene or is partway through its children.
    ApplyPending(session);
}

// Reads the rectangle of the widget submitted last, so it has to follow that widget directly. The
// corners are in panel points, y down, not in frame pixels.
void EditorPanels::Mark(const std::string& key) {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    rects_.push_back({key, {a.x, a.y}, {b.x, b.y}});
}

// The label is part of the key, so a button that changes its text changes its key: "button:Pause"
// becomes "button:Resume".
bool EditorPanels::Button(const char* label) {
    bool pressed = ImGui::Button(label);
    Mark(std::string("button:") + label);
    return pressed;
}

// Returns the first rectangle with this key. When the widget was not drawn in the latest frame it
// returns false and leaves `min` and `max` as they were.
bool EditorPanels::ItemRect(const std::string& key, Vec2& min, Vec2& max) const {
    for (const Rect& r : rects_) {
        if (r.key == key) {
            min = r.min;
            max = r.max;
            return true;
        }
    }
    return false;
}

// Draw data is valid from ImGui::Render in Frame until the next NewFrame, so this belongs after
// Frame in the same round.
void EditorPanels::Render() {
    if (ready_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Shows the scene's state, the buttons of the current mode, the overlay switches and the messages.
// The mode is tested once, so the frame in which Play is pressed still finishes the editing row.
void EditorPanels::Controls(EditorSession& s, ViewTools& tools, Engine& e) {
    ImGuiIO& io = ImGui::GetIO();
    // A fixed height: what it says at the bottom scrolls instead of growing over the palette.
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    // With 800 points of height this ends at 288 and the palette starts at 296. The layout
    // fractions of the three left windows depend on each other. FirstUseEver applies them once,
    // after which the user's own placing stays.
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y * 0.37f - 16), ImGuiCond_FirstUseEver);
    ImGui::Begin("Editor");
    if (Camera::Main(e.world()) == nullptr) {
        // Nothing draws without a camera: say so in the middle of the view.
        const char* hint = "no camera yet: place camera_rig to see the level";
        ImVec2 size = ImGui::CalcTextSize(hint);
        ImGui::GetForegroundDrawList()->AddText(ImVec2((io.DisplaySize.x - size.x) * 0.5f, io.DisplaySize.y * 0.5f),
                                                ImGui::GetColorU32(kErrorColor), hint);
    }
    SceneEditor& ed = s.editor();
    ImGui::TextUnformatted(s.sceneFile().c_str());
    ImGui::SameLine();
    if (ed.dirty()) {
        ImGui::TextColored(kErrorColor, "edited");
        ImGui::SameLine();
    }
    ImGui::TextDisabled("%.0f fps", static_cast<double>(fps_));
    std::string error;
    if (s.mode() == EditorMode::Editing) {
        if (Button("Play")) {
            if (!s.Play(error)) Say(error);
        }
        ImGui::SameLine();
        ImGui::TextDisabled("or P in the view");
        ImGui::SameLine();
        if (Button("Record proof")) {
            if (!s.RecordProof(error)) Say(error);
        }
        if (Button("Save")) {
            // The word "saved" at the start is what colours this message green further down.
            Say(ed.Save("", error) ? "saved " + ed.file() : error);
        }
        ImGui::SameLine();
        // The pair has to be closed whether or not the button is drawn grey, so EndDisabled stands
        // outside any condition.
        ImGui::BeginDisabled(ed.history().undoCount() == 0);
        if (Button("Undo")) {
            if (!ed.Undo(error)) Say(error);
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::BeginDisabled(ed.history().redoCount() == 0);
        if (Button("Redo")) {
            if (!ed.Redo(error)) Say(error);
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        // Steps done out of steps known: three to undo and two to redo read "3 / 5".
        ImGui::TextDisabled("%d / %d", static_cast<int>(ed.history().undoCount()),
                            static_cast<int>(ed.history().undoCount() + ed.history().redoCount()));
        // The radio buttons write a plain int that is cast back to HandleMode, so 0, 1 and 2 have
        // to follow that enum's order. Starting from the tools' own mode lets the w, e and s keys
        // show here too.
        int mode = static_cast<int>(tools.mode());
        ImGui::RadioButton("move (w)", &mode, 0);
        ImGui::SameLine();
        ImGui::RadioButton("rotate (e)", &mode, 1);
        ImGui::SameLine();
        ImGui::RadioButton("scale (s)", &mode, 2);
        tools.SetMode(static_cast<HandleMode>(mode));
    } else {
        if (Button("Stop")) s.StopPlay();
        ImGui::SameLine();
        EditorClock& clock = s.clock();
        // Read after the Stop button, so once Stop has left a recording the rest of the row is no
        // longer held back by it.
        const bool recording = s.mode() == EditorMode::Recording;
        ImGui::BeginDisabled(recording);  // a recorded play runs as the replay will
        if (Button(clock.paused() ? "Resume" : "Pause")) clock.TogglePause();
        ImGui::SameLine();
        // Pauses before asking for the step, so pressing it in a running play leaves the play
        // paused.
        if (Button("Step")) {
            clock.SetPaused(true);
            clock.RequestStep();
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        if (Button("Restart")) s.Restart();
        // No time scale for a recording: its frames are fixed at 1/60 s, so that the replay meets
        // the same ones.
        if (!recording) {
            float scale = clock.timeScale();
            if (ImGui::SliderFloat("time scale", &scale, EditorClock::kMinScale, EditorClock::kMaxScale, "%.1fx")) {
                clock.SetTimeScale(scale);
            }
        } else {
            ImGui::TextColored(kErrorColor, "recording the proof: win the level");
        }
    }
    if (s.freeCamera().active()) {
        if (Button("Back to the game camera")) s.freeCamera().Release();
    } else {
        ImGui::TextDisabled("drag right or middle to fly, wheel zooms");
    }
    ImGui::Separator();
    // A reference, so the checkboxes switch the session's overlays directly with nothing to copy
    // back.
    OverlaySwitches& o = s.overlays();
    ImGui::Checkbox("gizmos", &o.gizmos);
    ImGui::SameLine(110);
    ImGui::Checkbox("colliders", &o.colliders);
    ImGui::SameLine(220);
    ImGui::Checkbox("route", &o.route);
    ImGui::Checkbox("particles", &o.particles);
    ImGui::SameLine(110);
    ImGui::Checkbox("contacts", &o.contacts);
    ImGui::SameLine(220);
    ImGui::Checkbox("velocity", &o.velocity);
    ImGui::Separator();
    ImGui::TextDisabled("watching %d files, %d reloads", static_cast<int>(s.watchedFiles().size()), s.reloads());
    if (s.hasError()) {
        ImGui::PushStyleColor(ImGuiCol_Text, kErrorColor);
        ImGui::TextWrapped("%s", s.lastError().ToString().c_str());
        ImGui::PopStyleColor();
        ImGui::TextDisabled("the last good scene stays");
    }
    if (!s.status().empty()) ImGui::TextWrapped("%s", s.status().c_str());
    const std::string& toolError = tools.lastError();
    // A tool's error hides the panels' own message for as long as the tools keep it.
    const std::string& shown = !toolError.empty() ? toolError : message_;
    if (!shown.empty()) {
        // Successes and errors share this place. The prefix tells them apart, so it has to match
        // what the Save button and ctrl+s report.
        ImGui::PushStyleColor(ImGuiCol_Text, shown.rfind("saved", 0) == 0 ? kGoodColor : kErrorColor);
        ImGui::TextWrapped("%s", shown.c_str());
        ImGui::PopStyleColor();
    }
    const DebugDraw& dd = e.debugDraw();
    ImGui::TextDisabled("%d lines, %d shapes", static_cast<int>(dd.lines().size()), static_cast<int>(dd.shapes().size()));
    ImGui::End();
}

// Lists the prefabs and starts a drag; it places nothing itself. Once paletteDrag_ holds a name,
// ViewInput begins, moves and ends the placement.
void EditorPanels::Palette(EditorSession& s, ViewTools& tools) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(8, io.DisplaySize.y * 0.37f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y * 0.25f), ImGuiCond_FirstUseEver);
    ImGui::Begin("Palette");
    if (s.mode() != EditorMode::Editing) ImGui::TextDisabled("stop playing to place pieces");
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "filter: drag a piece into the view", &filter_);
    Mark("palette:filter");
    std::vector<std::string> prefabs = s.editor().Prefabs();
    auto item = [&](const std::string& p, int g) {
        // The colour marks share one label, so the prefab's name has to make their ids differ.
        ImGui::PushID(p.c_str());
        ImGui::ColorButton("##mark", kGroups[g].mark, ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop, ImVec2(12, 12));
        ImGui::SameLine();
        // Its result is ignored because a plain click does nothing; the highlight marks the piece
        // being dragged.
        ImGui::Selectable(p.c_str(), paletteDrag_ == p);
        Mark("palette:" + p);
        // The active test ties the drag to the row where the press began, and ImGui's drag
        // threshold keeps a small twitch from starting one. An occupied paletteDrag_ is left
        // alone, so passing over other rows does not swap the piece.
        if (s.mode() == EditorMode::Editing && ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) &&
            paletteDrag_.empty()) {
            paletteDrag_ = p;
        }
        ImGui::PopID();
    };
    if (!filter_.empty()) {
        // A filter shows what matches from every group, in one list.
        for (const std::string& p : prefabs) {
            // A case-sensitive match anywhere in the name, so "slope" finds "level_slope". The
            // group is still looked up for its colour.
            if (p.find(filter_) != std::string::npos) item(p, GroupOf(p));
        }
    } else {
        for (int g = 0; g < 5; ++g) {
            if (!ImGui::CollapsingHeader(kGroups[g].title, kGroups[g].open ? ImGuiTreeNodeFlags_DefaultOpen : 0)) continue;
            for (const std::string& p : prefabs) {
                if (GroupOf(p) == g) item(p, g);
            }
        }
    }
    if (!paletteDrag_.empty()) {
        // Until the pointer has reached the view nothing is being placed, and the tip shows the
        // bare name.
        ImGui::SetTooltip("%s", tools.placing() ? ("drop to place " + paletteDrag_).c_str() : paletteDrag_.c_str());
    }
    ImGui::End();
}

// Draws one object and, when open, its children by recursion. Clicks, drops and menu commands are
// mostly left in action_ for ApplyPending, because carrying them out here could change the child
// lists being walked. There is one slot, so a later command in the frame replaces an earlier one,
// except where a click checks for None.
void EditorPanels::TreeNode(EditorSession& s, GameObject& o) {
    if (o.IsDestroyRequested()) return;
    SceneEditor& ed = s.editor();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.transform().childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (ed.IsSelected(o)) flags |= ImGuiTreeNodeFlags_Selected;
    const bool written = ed.IsWritten(o);
    if (!o.activeInHierarchy() || !written) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // The object's address is the node's id, so two objects with one name stay apart and a rename
    // does not fold the node.
    bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s", o.name.c_str());
    // Repeats the test of the push above; the two have to agree or ImGui's colour stack goes out
    // of balance.
    if (!o.activeInHierarchy() || !written) ImGui::PopStyleColor();
    // A click on the arrow opens the node without selecting it.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen() && action_ == Action::None) {
        const ImGuiIO& io = ImGui::GetIO();
        action_ = io.KeyCtrl || io.KeyShift ? Action::Toggle : Action::Select;
        actionObject_ = &o;
    }
    // Dragged onto another object: it goes under that one.
    if (s.mode() == EditorMode::Editing && written && ImGui::BeginDragDropSource()) {
        GameObject* dragged = &o;
        // ImGui copies the payload's bytes, here the pointer itself and not the object. That is
        // why the address of `dragged` is passed and the drop reads a pointer to a pointer.
        ImGui::SetDragDropPayload("WOBBLE_OBJECT", &dragged, sizeof(dragged));
        ImGui::Text("move %s under ...", o.name.c_str());
        ImGui::EndDragDropSource();
    }
    if (written && ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload("WOBBLE_OBJECT")) {
            GameObject* dragged = *static_cast<GameObject* const*>(p->Data);
            // Reparent is told the new parent alone, so what moves is the selection. Dropping an
            // unselected object selects it first; dropping one of several selected keeps them
            // together.
            if (!ed.IsSelected(*dragged)) ed.Select(dragged);
            action_ = Action::Reparent;
            actionObject_ = &o;
        }
        ImGui::EndDragDropTarget();
    }
    // Attaches to the tree row. Its commands act on the selection, so a right click outside the
    // selection selects this object first, while one inside it keeps the whole group.
    if (s.mode() == EditorMode::Editing && ImGui::BeginPopupContextItem()) {
        if (!ed.IsSelected(o)) ed.Select(&o);
        if (ImGui::MenuItem("Duplicate", "ctrl+d")) action_ = Action::Duplicate;
        if (ImGui::MenuItem("Rename")) {
            renaming_ = &o;
            renameText_ = o.name;
        }
        // Greyed out for an object that has no parent to leave.
        if (ImGui::MenuItem("Move to the top", nullptr, false, o.transform().parent() != nullptr)) action_ = Action::Top;
        if (ImGui::MenuItem("Delete", "del")) action_ = Action::Delete;
        ImGui::EndPopup();
    }
    if (renaming_ == &o) {
        // Gives the focus to the field that follows, so typing can begin without a click.
        ImGui::SetKeyboardFocusHere();
        if (ImGui::InputText("##rename", &renameText_, ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll)) {
            // The name goes through ApplyPending to the scene editor and is not written to the
            // object here. The text is copied to actionText_ because renameText_ belongs to the
            // field.
            action_ = Action::Rename;
            actionObject_ = &o;
            actionText_ = renameText_;
            renaming_ = nullptr;
        }
    }
    // A leaf counts as open too, so it also needs its TreePop.
    if (open) {
        for (int i = 0; i < o.transform().childCount(); ++i) TreeNode(s, o.transform().GetChild(i)->gameObject());
        ImGui::TreePop();
    }
}

// Starts at the world's roots, so it shows the live objects, including those the editor does not
// count as written, which TreeNode draws grey.
void EditorPanels::Tree(EditorSession& s, Engine& e) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(8, io.DisplaySize.y * 0.63f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y * 0.37f - 8), ImGuiCond_FirstUseEver);
    ImGui::Begin("Scene");
    for (GameObject* r : e.world().roots()) TreeNode(s, *r);
    // Dropped on the empty part of the tree: to the top of the scene.
    ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, std::max(ImGui::GetContentRegionAvail().y, 20.0f)));
    // The target is the Dummy just drawn. It takes the space left under the tree and is at least
    // 20 points tall, so a tree that fills the window still has a place to drop on.
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload("WOBBLE_OBJECT")) {
            GameObject* dragged = *static_cast<GameObject* const*>(p->Data);
            if (!s.editor().IsSelected(*dragged)) s.editor().Select(dragged);
            action_ = Action::Top;
        }
        ImGui::EndDragDropTarget();
    }
    ImGui::End();
}

// Carries out the frame's one tree or checks command, then writes the inspector's finished edits.
// Both slots are emptied even on failure, so a refused command is reported once and not tried
// again.
void EditorPanels::ApplyPending(EditorSession& s) {
    SceneEditor& ed = s.editor();
    std::string error;
    bool ok = true;
    switch (action_) {
        case Action::None: break;
        case Action::Select: ed.Select(actionObject_); break;
        // Adds to or takes from the selection, where the plain Select above replaces it.
        case Action::Toggle: ed.Select(actionObject_, false, true); break;
        case Action::Reparent: ok = ed.Reparent(actionObject_, error); break;
        // No parent means the top of the scene.
        case Action::Top: ok = ed.Reparent(nullptr, error); break;
        case Action::Duplicate: ok = ed.Duplicate(error); break;
        case Action::Delete: ok = ed.Delete(error); break;
        case Action::Rename:
            // Rename takes the text alone and works on the selection, so the object is selected
            // first.
            ed.Select(actionObject_);
            ok = ed.Rename(actionText_, error);
            break;
    }
    if (!ok) Say(error);
    action_ = Action::None;
    actionObject_ = nullptr;
    if (commitEdits_) {
        // Cleared in the other modes too, so a change made while playing does not wait and slip
        // into the document after Stop.
        commitEdits_ = false;
        if (s.mode() == EditorMode::Editing && !s.CommitNotedEdits(error)) Say(error);
    }
}

// Draws the widget for one field and writes `value` in place, returning true in the frame it
// changed. `type` decides what `value` is cast to, so the two have to belong together. `path` is
// the key for the hints: "Component/field", with a further part for each nested record. Records
// and arrays call this again for their parts.
bool EditorPanels::EditValue(const std::string& label, const std::string& path, const FieldType& type, void* value) {
    const char* l = label.c_str();
    FieldHint hint = hints_ ? hints_(path) : FieldHint{};
    if (hint.heading != nullptr) {
        ImGui::Separator();
        ImGui::TextDisabled("%s", hint.heading);
    }
    switch (type.kind) {
        case FieldKind::Bool: return ImGui::Checkbox(l, static_cast<bool*>(value));
        case FieldKind::Int: return ImGui::DragInt(l, static_cast<int*>(value), 0.2f);
        case FieldKind::Float: {
            float* f = static_cast<float*>(value);
            // A field with a known range gets a slider between its ends; the rest are dragged
            // without limits.
            if (hint.ranged) return ImGui::SliderFloat(l, f, hint.min, hint.max);
            return ImGui::DragFloat(l, f, 0.02f);
        }
        // Reports a change at Enter, not at each letter.
        case FieldKind::String: return ImGui::InputText(l, static_cast<std::string*>(value), ImGuiInputTextFlags_EnterReturnsTrue);
        // Hands ImGui the first member as an array of floats, so x and y have to lie next to each
        // other. Vec3 and the colour's r, g, b, a rely on the same.
        case FieldKind::Vec2: return ImGui::DragFloat2(l, &static_cast<Vec2*>(value)->x, 0.02f);
        case FieldKind::Vec3: return ImGui::DragFloat3(l, &static_cast<Vec3*>(value)->x, 0.02f);
        case FieldKind::Quat: {
            Quat* q = static_cast<Quat*>(value);
            Vec3 e = q->ToEuler();
            // Shown as Euler angles in degrees. Without a drag the quaternion is left untouched,
            // because the trip to angles and back could alter it by rounding.
            if (!ImGui::DragFloat3(l, &e.x, 0.5f)) return false;
            *q = Quat::Euler(e);
            return true;
        }
        case FieldKind::Color: return ImGui::ColorEdit4(l, &static_cast<Rgba*>(value)->r);
        case FieldKind::Curve: ImGui::TextDisabled("%s: a response curve", l); return false;
        case FieldKind::Enum: {
            const auto& et = static_cast<const EnumType&>(type);
            // The enum's own type is not known here, so the value is read and written through the
            // type's get and set as an int. A value without a name shows as "?" and can still be
            // replaced from the list.
            int current = et.get(value);
            const EnumName* name = et.FindValue(current);
            bool changed = false;
            if (ImGui::BeginCombo(l, name != nullptr ? name->name.c_str() : "?")) {
                for (const EnumName& n : *et.names) {
                    if (ImGui::Selectable(n.name.c_str(), n.value == current)) {
                        et.set(value, n.value);
                        changed = true;
                    }
                }
                ImGui::EndCombo();
            }
            return changed;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            const auto& rt = static_cast<const RefType&>(type);
            // References are shown by the target's name and cannot be changed here.
            GameObject* target = rt.object(value);
            ImGui::Text("%s: %s", l, target != nullptr ? target->name.c_str() : "none");
            return false;
        }
        case FieldKind::Asset: {
            const auto& at = static_cast<const AssetType&>(type);
            // Works on a copy of the name. The field keeps its asset until Enter, and a name that
            // setByName refuses counts as no change.
            std::string name = at.name(value);
            if (ImGui::InputText(l, &name, ImGuiInputTextFlags_EnterReturnsTrue)) {
                std::string why;
                return at.setByName(value, name, why);
            }
            return false;
        }
        case FieldKind::Record: {
            const auto& rt = static_cast<const RecordType&>(type);
            bool changed = false;
            // A closed node draws no fields, and a record without a table has none to draw.
            if (rt.table != nullptr && ImGui::TreeNode(l)) {
                for (const FieldInfo& f : rt.table->fields) {
                    changed |= EditValue(f.name, path + "/" + f.name, *f.type, f.address(value));
                    // This asks about the widget drawn last, so it has to be asked after each
                    // part. The caller's own check comes after the whole record and would miss
                    // letting go of the first of two fields.
                    if (ImGui::IsItemDeactivatedAfterEdit()) commitEdits_ = true;
                }
                ImGui::TreePop();
            }
            return changed;
        }
        case FieldKind::Array: {
            const auto& at = static_cast<const ArrayType&>(type);
            std::size_t n = at.size(value);
            bool changed = false;
            // The label alone is the node's id and the count is just text, so the node stays open
            // when the number of elements changes.
            if (ImGui::TreeNode(l, "%s [%d]", l, static_cast<int>(n))) {
                for (std::size_t i = 0; i < n; ++i) {
                    ImGui::PushID(static_cast<int>(i));
                    // Elements pass on the array's own path without their index, so a range given
                    // for the array holds for each of them.
                    changed |= EditValue(std::to_string(i), path, *at.element, at.at(value, i));
                    if (ImGui::IsItemDeactivatedAfterEdit()) commitEdits_ = true;
                    ImGui::PopID();
                }
                ImGui::TreePop();
            }
            return changed;
        }
        case FieldKind::Binding: {
            const auto& bt = static_cast<const BindingType&>(type);
            GameObject* target = bt.target(value);
            ImGui::Text("%s: %s.%s", l, target != nullptr ? target->name.c_str() : "none", bt.operation(value).c_str());
            return false;
        }
    }
    // Reached by a kind without a case above: nothing is drawn and nothing changed.
    return false;
}

// Shows the first selected object and writes changes to it live, so the view follows while a value
// is dragged. NoteEdit records which field was touched; commitEdits_ marks the moment the widget
// is let go, and ApplyPending then writes the document. One long drag thus becomes one undo step.
void EditorPanels::Inspector(EditorSession& s) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - kPanelWidth - 8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y * 0.68f), ImGuiCond_FirstUseEver);
    ImGui::Begin("Inspector");
    GameObject* o = s.selected();
    if (o == nullptr) {
        ImGui::TextDisabled("click a piece in the view or the scene tree");
        // ImGui wants End for each Begin, also on this early way out.
        ImGui::End();
        return;
    }
    if (s.mode() != EditorMode::Editing) ImGui::TextDisabled("changes while playing last as long as the play");
    const std::size_t count = s.editor().selection().size();
    if (count > 1) ImGui::TextDisabled("%d selected; the first is shown", static_cast<int>(count));
    // Every widget writes the object live; letting go of it writes the scene.
    auto noted = [&](bool changed, Component* c, const std::string& field) {
        if (changed) s.NoteEdit(*o, c, field);
        if (ImGui::IsItemDeactivatedAfterEdit()) commitEdits_ = true;
    };
    noted(ImGui::InputText("name", &o->name, ImGuiInputTextFlags_EnterReturnsTrue), nullptr, "name");
    Mark("inspector:name");
    // A copy, because the flag has to go through SetActive; the name and layer are plain members
    // the widgets write directly.
    bool active = o->activeSelf();
    if (ImGui::Checkbox("active", &active)) {
        o->SetActive(active);
        s.NoteEdit(*o, nullptr, "active");
        // Set by hand since a tick is finished the moment it is made.
        commitEdits_ = true;
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100);
    noted(ImGui::DragInt("layer", &o->layer, 0.2f, 0, 31), nullptr, "layer");
    Transform& t = o->transform();
    Vec3 p = t.localPosition(), e = t.localEulerAngles(), sc = t.localScale();
    // No "-0.000" for an angle that is nothing.
    for (float* a : {&e.x, &e.y, &e.z}) {
        // For instance -0.0004 becomes 0. This touches the shown copy; the object changes when the
        // rotation is dragged.
        if (std::fabs(*a) < 5e-4f) *a = 0.0f;
    }
    bool changed = ImGui::DragFloat3("position", &p.x, 0.02f);
    Mark("inspector:position");
    // Set before `noted`, because NoteEdit validates the object at once and has to find the new
    // value in it. Mark submits no widget, so `noted` still asks about this drag.
    if (changed) t.SetLocalPosition(p);
    noted(changed, nullptr, "transform/position");
    changed = ImGui::DragFloat3("rotation", &e.x, 0.5f);
    Mark("inspector:rotation");
    if (changed) t.SetLocalEulerAngles(e);
    noted(changed, nullptr, "transform/rotation");
    changed = ImGui::DragFloat3("scale", &sc.x, 0.02f);
    Mark("inspector:scale");
    if (changed) t.SetLocalScale(sc);
    noted(changed, nullptr, "transform/scale");
    int index = 0;
    for (const auto& owned : o->components()) {
        Component* c = owned.get();
        // Looked up by the object's dynamic type, since `c` is a base pointer. A component that is
        // not registered has no field table and is skipped.
        const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(std::type_index(typeid(*c)));
        // Two components of one type have equal labels, so the position in the list keeps their
        // widgets apart.
        ImGui::PushID(index++);
        if (info != nullptr && ImGui::CollapsingHeader(info->name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            for (const FieldInfo& f : info->fields) {
                // The path starts with the registered type name, which is what the hints are asked
                // with.
                bool edited = EditValue(f.name, info->name + "/" + f.name, *f.type, info->FieldAddress(f, *c));
                noted(edited, c, f.name);
                // Choices (a checkbox, a list) are done when made.
                if (edited && (f.type->kind == FieldKind::Bool || f.type->kind == FieldKind::Enum ||
                               f.type->kind == FieldKind::Asset || f.type->kind == FieldKind::String)) {
                    // Strings and assets belong here because their widgets report a change at
                    // Enter, when the typing is done.
                    commitEdits_ = true;
                }
            }
        }
        ImGui::PopID();
    }
    ImGui::Separator();
    if (ImGui::Button("Copy as JSON")) {
        // Empty when nothing is being edited, which also puts the hint beside the button back.
        copied_ = s.ChangedFieldsJson();
        ImGui::SetClipboardText(copied_.c_str());
    }
    ImGui::SameLine();
    ImGui::TextDisabled(copied_.empty() ? "the fields being edited, in the level format" : "copied");
    ImGui::End();
}

void EditorPanels::Checks(EditorSession& s) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - kPanelWidth - 8, io.DisplaySize.y * 0.68f + 16), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y * 0.32f - 24), ImGuiCond_FirstUseEver);
    const std::vector<LevelIssue>& issues = s.issues();
    char title[64];
    // What follows ### is the window's id. Without it "Checks (2)" and "Checks (3)" would be two
    // windows, and the panel would lose its place when the count changed.
    std::snprintf(title, sizeof(title), "Checks (%d)###Checks", static_cast<int>(issues.size()));
    ImGui::Begin(title);
    if (issues.empty()) ImGui::TextColored(kGoodColor, "nothing to fix");
    for (std::size_t i = 0; i < issues.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // Selecting waits for ApplyPending like a click in the tree, and gives way to a command
        // already chosen this frame.
        if (ImGui::Selectable(issues[i].message.c_str(), false) && action_ == Action::None) {
            action_ = Action::Select;
            actionObject_ = issues[i].object.get();
        }
        ImGui::PopID();
    }
    ImGui::End();
}

// Asks before unsaved edits are lost. The answer is left in quitConfirmed_; nothing quits from
// here.
void EditorPanels::QuitDialog(EditorSession& s) {
    if (askQuit_) {
        ImGui::OpenPopup("Unsaved edits");
        // OpenPopup is an event, not a state: asking again each frame would reopen the dialog
        // after Cancel.
        askQuit_ = false;
    }
    if (ImGui::BeginPopupModal("Unsaved edits", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("%s has edits that are not saved.", s.sceneFile().c_str());
        std::string error;
        if (ImGui::Button("Save and quit")) {
            if (s.editor().Save("", error)) {
                quitConfirmed_ = true;
            } else {
                // A failed save closes the dialog without confirming, so the edits stay in the
                // open editor.
                Say(error);
            }
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Quit without saving")) {
            quitConfirmed_ = true;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

// Shares the pointer between the palette drag, the view tools and the free camera, in that order.
// The view is taken before the camera moves, so in a frame that pans, the tools still work with
// the pose from before the pan.
void EditorPanels::ViewInput(EditorSession& s, ViewTools& tools, Engine& e, int width, int height) {
    ImGuiIO& io = ImGui::GetIO();
    const float px = io.DisplayFramebufferScale.x;
    // Panel points, y down, to frame pixels, y up: at scale 2 in a frame 1600 high, (100, 50)
    // becomes (200, 1500).
    const Vec2 pixel{io.MousePos.x * px, static_cast<float>(height) - io.MousePos.y * px};
    EditorView view = EditorView::Of(e, s.freeCamera());
    // Of takes the platform's screen size. The size of this frame replaces it, so that `pixel` and
    // the view measure alike.
    view.width = width;
    view.height = height;
    // A palette row stays active during its drag, and ImGui would then report no window as
    // hovered. The flag lets the panels still count, so a piece over a panel is not taken to be
    // over the view.
    const bool overView = !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    // A piece being dragged in from the palette.
    if (!paletteDrag_.empty()) {
        std::string error;
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            // The placement begins when the piece first reaches the view. From then on it follows
            // the pointer, over panels too.
            if (overView && !tools.placing()) {
                if (!tools.BeginPlacement(paletteDrag_, pixel, view, io.KeyAlt, error)) {
                    Say(error);
                    paletteDrag_.clear();
                }
            } else if (tools.placing()) {
                tools.MovePlacement(pixel, view, io.KeyAlt);
            }
        } else {
            // Letting go over a panel passes false, as Escape does. A piece that never reached the
            // view has no placement to end.
            if (tools.placing() && !tools.EndPlacement(overView, error)) Say(error);
            paletteDrag_.clear();
        }
        // The same held button must not also reach the handles or the camera.
        return;
    }
    // A handle drag goes on when the pointer crosses a panel; otherwise it would not see the
    // button come up.
    if (s.mode() == EditorMode::Editing && (!io.WantCaptureMouse || tools.dragging())) {
        PointerInput p;
        p.pixel = pixel;
        p.down = io.MouseDown[ImGuiMouseButton_Left];
        p.shift = io.KeyShift;
        p.ctrl = io.KeyCtrl;
        p.alt = io.KeyAlt;
        tools.Pointer(p, view);
    } else if (tools.dragging()) {
        // Reached when editing ended in the middle of a drag, for example because play began.
        tools.Cancel();
    }
    if (!io.WantCaptureMouse) {
        bool panning = ImGui::IsMouseDown(ImGuiMouseButton_Right) || ImGui::IsMouseDown(ImGuiMouseButton_Middle);
        // Asks for real movement, so a right click by itself does not take the view from the
        // game's camera. This works while playing too.
        if (panning && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
            s.EngageFreeCamera();
            // Panel points, y down, to frame pixels, y up.
            s.freeCamera().Pan(io.MouseDelta.x * px, -io.MouseDelta.y * px, static_cast<float>(height));
        }
        if (io.MouseWheel != 0.0f) {
            s.EngageFreeCamera();
            s.freeCamera().Zoom(io.MouseWheel);
        }
    }
}

// Runs the shortcuts, and stands back while ImGui wants the keyboard, so letters typed into a name
// do not switch tools. The branches return early: Escape, then play, then ctrl, then the plain
// editing keys.
void EditorPanels::Keys(EditorSession& s, ViewTools& tools, Engine& e, int width, int height) {
    ImGuiIO& io = ImGui::GetIO();
    if (io.WantCaptureKeyboard) return;
    // Repeats while held, which lets an arrow key go on nudging and ctrl+z go on undoing.
    auto pressed = [&](int scancode) { return ImGui::IsKeyPressed(scancode, true); };
    std::string error;
    // Ends the innermost thing under way: the play, else a placement, else a handle drag, else the
    // selection.
    if (pressed(SDL_SCANCODE_ESCAPE)) {
        if (s.mode() != EditorMode::Editing) {
            s.StopPlay();
        } else if (tools.placing()) {
            tools.EndPlacement(false, error);
            paletteDrag_.clear();
        } else if (tools.dragging()) {
            tools.Cancel();
        } else {
            s.editor().ClearSelection();
        }
        return;
    }
    if (s.mode() != EditorMode::Editing) {
        // No repeat here, or holding space would flip the pause back and forth.
        if (ImGui::IsKeyPressed(SDL_SCANCODE_SPACE, false)) s.clock().TogglePause();
        // Letters are read as typed characters and not as scancodes, so they follow the keyboard's
        // layout, and a capital letter does not match.
        for (int i = 0; i < io.InputQueueCharacters.Size; ++i) {
            switch (io.InputQueueCharacters[i]) {
                case 'n': s.clock().SetPaused(true); s.clock().RequestStep(); break;
                case 'r': s.Restart(); break;
                case 'g': s.freeCamera().Release(); break;
                default: break;
            }
        }
        return;
    }
    SceneEditor& ed = s.editor();
    // Returns whether or not a shortcut matched, so ctrl+s saves without also choosing the scale
    // handles.
    if (io.KeyCtrl) {
        if (pressed(SDL_SCANCODE_Z) && !io.KeyShift) {
            if (!ed.Undo(error)) Say(error);
        } else if (pressed(SDL_SCANCODE_Y) || (pressed(SDL_SCANCODE_Z) && io.KeyShift)) {
            if (!ed.Redo(error)) Say(error);
        } else if (pressed(SDL_SCANCODE_S)) {
            Say(ed.Save("", error) ? "saved " + ed.file() : error);
        } else if (pressed(SDL_SCANCODE_D)) {
            if (!ed.Duplicate(error)) Say(error);
        }
        return;
    }
    if (pressed(SDL_SCANCODE_DELETE) || pressed(SDL_SCANCODE_BACKSPACE)) {
        if (!ed.Delete(error)) Say(error);
        return;
    }
    // Opposite arrows held together cancel out: right and left give 0. Up is +1, as y points up in
    // the world.
    const int dx = (pressed(SDL_SCANCODE_RIGHT) ? 1 : 0) - (pressed(SDL_SCANCODE_LEFT) ? 1 : 0);
    const int dy = (pressed(SDL_SCANCODE_UP) ? 1 : 0) - (pressed(SDL_SCANCODE_DOWN) ? 1 : 0);
    if ((dx != 0 || dy != 0) && !tools.Nudge(dx, dy, io.KeyAlt, error)) Say(error);
    for (int i = 0; i < io.InputQueueCharacters.Size; ++i) {
        switch (io.InputQueueCharacters[i]) {
            case 'w': tools.SetMode(HandleMode::Move); break;
            case 'e': tools.SetMode(HandleMode::Rotate); break;
            case 's': tools.SetMode(HandleMode::Scale); break;
            case 'r': s.Restart(); break;
            case 'g': s.freeCamera().Release(); break;
            case 'p': {
                // Play with the jelly where the pointer is, on the level's plane.
                const float px = io.DisplayFramebufferScale.x;
                EditorView view = EditorView::Of(e, s.freeCamera());
                view.width = width;
                view.height = height;
                // The level's plane is z = 0. Where the ray misses it, OnPlane gives a point 15
                // units in front of the camera instead.
                Vec3 at = view.OnPlane({io.MousePos.x * px, static_cast<float>(height) - io.MousePos.y * px}, 0.0f);
                if (!s.PlayFrom(at, error)) Say(error);
                break;
            }
            default: break;
        }
    }
}

}  // namespace wobble
