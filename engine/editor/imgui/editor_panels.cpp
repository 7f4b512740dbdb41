/*
 * Draws the editor's windows with Dear ImGui and passes what the user does in them on to the
 * session, its clock, its camera and the selected object. Init has to succeed first; until then
 * Frame, Render and ProcessEvent do nothing. Each Frame opens an ImGui frame, lays out the
 * controls, the scene tree and the inspector, handles the mouse and key input they leave over, and
 * closes the frame; Render then sends the result to OpenGL. The tree runs before the inspector,
 * which shows the session's selected object. Its field widgets come from EditValue, which recurses
 * through records and arrays and reports whether a value was edited.
 */
#include "engine/editor/imgui/editor_panels.h"

#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <cstdio>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/editor/editor_session.h"
#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/render/asset_paths.h"
#include "engine/runtime/engine.h"

namespace wobble {

namespace {

const ImVec4 kErrorColor{1.0f, 0.45f, 0.4f, 1.0f};
constexpr float kPanelWidth = 330.0f;

}  // namespace

EditorPanels::EditorPanels() = default;

// Shuts the backends down first, since they still use the ImGui context, and destroys the context
// last. A failed Init has already cleaned up and left ready_ false, so nothing is torn down twice.
// The OpenGL backend deletes its GL objects here, so the GL context must still be current.
EditorPanels::~EditorPanels() {
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    if (!offscreen_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Each failing step undoes just what succeeded before it, and ready_ is set only at the very end,
// so a false return leaves no ImGui context behind.
bool EditorPanels::Init(void* sdlWindow, void* glContext, std::string& error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the layout is the editor's, not a file's
    std::string font = AssetFile("fonts/DejaVuSans.ttf");
    // Without the font file no font is added, and Dear ImGui falls back on its built-in one.
    if (!font.empty()) io.Fonts->AddFontFromFileTTF(font.c_str(), 15.0f);
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 4.0f;
    ImGui::GetStyle().Alpha = 0.96f;
    // A null window means the SDL backend is not started at all: Frame then supplies size and time
    // by hand, and both shutdown paths skip the SDL part.
    offscreen_ = sdlWindow == nullptr;
    if (!offscreen_ && !ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext)) {
        error = "the panels cannot attach to the window";
        ImGui::DestroyContext();
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the panels cannot draw with this OpenGL";
        if (!offscreen_) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    ready_ = true;
    return true;
}

void EditorPanels::ProcessEvent(const void* sdlEvent) {
    if (ready_ && !offscreen_) ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
}

// GetIO needs a live ImGui context, so ready_ is tested first; before Init the answer is simply
// false.
bool EditorPanels::wantsMouse() const { return ready_ && ImGui::GetIO().WantCaptureMouse; }
bool EditorPanels::wantsKeyboard() const { return ready_ && ImGui::GetIO().WantCaptureKeyboard; }

// The order is fixed: the backends prepare sizes and input, ImGui::NewFrame takes them in, and
// widgets may be issued only from there until ImGui::Render. That last call just builds the draw
// data; nothing is drawn until the Render method submits it.
void EditorPanels::Frame(EditorSession& session, Engine& engine, int width, int height, float scale, float dt) {
    if (!ready_) return;
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplOpenGL3_NewFrame();
    if (offscreen_) {
        // Layout works in points: a frame 1600 pixels wide at scale 2 is 800 points wide, and the
        // framebuffer scale turns points back into pixels when drawing. The scale must therefore
        // not be zero.
        io.DisplaySize = ImVec2(static_cast<float>(width) / scale, static_cast<float>(height) / scale);
        io.DisplayFramebufferScale = ImVec2(scale, scale);
        // Dear ImGui wants a time step above zero, so a dt of zero or less counts as a sixtieth of
        // a second.
        io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    } else {
        ImGui_ImplSDL2_NewFrame();
    }
    ImGui::NewFrame();
    // Smooths the shown rate so that the number stays readable: from 60, a reading of 40 gives 60
    // * 0.95 + 40 * 0.05 = 59. Zero means no reading yet, and the first one is taken whole instead
    // of creeping up from zero.
    fps_ = fps_ == 0.0f ? io.Framerate : fps_ * 0.95f + io.Framerate * 0.05f;
    Controls(session, engine);
    Tree(session, engine);
    Inspector(session);
    EditorInput(session, height);
    ImGui::Render();
}

void EditorPanels::Render() {
    if (ready_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void EditorPanels::Controls(EditorSession& s, Engine& e) {
    // FirstUseEver places the window only while ImGui has no settings for it. With no ini file
    // that is once per run, and afterwards the user's moves and resizes stick. The height of 0
    // below lets the window fit its contents.
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, 0), ImGuiCond_FirstUseEver);
    ImGui::Begin("Editor");
    ImGui::TextUnformatted(s.sceneFile().c_str());
    ImGui::SameLine();
    ImGui::TextDisabled("%.0f fps", static_cast<double>(fps_));
    EditorClock& clock = s.clock();
    if (ImGui::Button(clock.paused() ? "Resume" : "Pause")) clock.TogglePause();
    ImGui::SameLine();
    if (ImGui::Button("Step")) {
        // A single step makes sense only on a stopped clock, so stepping a running scene also
        // pauses it.
        clock.SetPaused(true);
        clock.RequestStep();
    }
    ImGui::SameLine();
    if (ImGui::Button("Restart")) s.Restart();
    float scale = clock.timeScale();
    if (ImGui::SliderFloat("time scale", &scale, EditorClock::kMinScale, EditorClock::kMaxScale, "%.1fx")) {
        clock.SetTimeScale(scale);
    }
    if (s.freeCamera().active()) {
        if (ImGui::Button("Back to the game camera")) s.freeCamera().Release();
    } else {
        ImGui::TextDisabled("game camera: drag right or middle to fly");
    }
    ImGui::Separator();
    OverlaySwitches& o = s.overlays();
    ImGui::Checkbox("gizmos", &o.gizmos);
    ImGui::SameLine(150);
    ImGui::Checkbox("colliders", &o.colliders);
    ImGui::Checkbox("particles", &o.particles);
    ImGui::SameLine(150);
    ImGui::Checkbox("contacts", &o.contacts);
    ImGui::Checkbox("velocity", &o.velocity);
    ImGui::SameLine(150);
    ImGui::Checkbox("route", &o.route);
    ImGui::Separator();
    ImGui::TextDisabled("watching %d files, %d reloads", static_cast<int>(s.watchedFiles().size()), s.reloads());
    if (s.hasError()) {
        ImGui::PushStyleColor(ImGuiCol_Text, kErrorColor);
        // The message goes through "%s" because a percent sign in it would otherwise be read as a
        // format.
        ImGui::TextWrapped("%s", s.lastError().ToString().c_str());
        ImGui::PopStyleColor();
        ImGui::TextDisabled("the last good scene keeps playing");
    }
    const DebugDraw& dd = e.debugDraw();
    ImGui::TextDisabled("%d lines, %d shapes", static_cast<int>(dd.lines().size()), static_cast<int>(dd.shapes().size()));
    ImGui::TextDisabled("space pause  n step  r restart  g game camera");
    ImGui::End();
}

namespace {

// Draws one object and, while its node is open, its children by recursion. An object waiting to be
// destroyed is left out together with everything below it.
void TreeNode(EditorSession& s, GameObject& o) {
    if (o.IsDestroyRequested()) return;
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.transform().childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (s.selected() == &o) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // The object's address serves as the ImGui id, so siblings with equal names keep separate open
    // states, and renaming an object does not close its node.
    bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s", o.name.c_str());
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    // With OpenOnArrow a click on the arrow folds the node and a click on the label does not, so a
    // click that toggled the node is kept from selecting it too. Both queries refer to the last
    // item, so they must come before the children are drawn.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) s.Select(&o);
    if (open) {
        for (int i = 0; i < o.transform().childCount(); ++i) TreeNode(s, o.transform().GetChild(i)->gameObject());
        ImGui::TreePop();
    }
}

}  // namespace

void EditorPanels::Tree(EditorSession& s, Engine& e) {
    ImGuiIO& io = ImGui::GetIO();
    // On a display 1000 points high the window starts at 420 and is 560 tall, which ends it 20
    // points above the bottom edge.
    ImGui::SetNextWindowPos(ImVec2(8, io.DisplaySize.y * 0.42f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y * 0.56f), ImGuiCond_FirstUseEver);
    ImGui::Begin("Scene");
    for (GameObject* r : e.world().roots()) TreeNode(s, *r);
    ImGui::End();
}

// Draws the widget that fits the field's kind and edits the value in place. The result is true in
// a frame where the user edited it, so the caller knows to note the edit. `value` must point to an
// object of the kind `type` describes, since the casts check nothing.
bool EditorPanels::EditValue(const std::string& label, const std::string& path, const FieldType& type, void* value) {
    const char* l = label.c_str();
    // The hint function is optional; without one the field gets no heading and no range, and
    // floats use a free drag instead of a slider.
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
            if (hint.ranged) return ImGui::SliderFloat(l, f, hint.min, hint.max);
            return ImGui::DragFloat(l, f, 0.02f);
        }
        // True comes back on Enter rather than on each key, so typing a word is reported as one
        // edit.
        case FieldKind::String: return ImGui::InputText(l, static_cast<std::string*>(value), ImGuiInputTextFlags_EnterReturnsTrue);
        // ImGui gets the address of the first component and finds the others right behind it, so
        // the members of Vec2, Vec3 and Rgba must be adjacent floats in this order.
        case FieldKind::Vec2: return ImGui::DragFloat2(l, &static_cast<Vec2*>(value)->x, 0.02f);
        case FieldKind::Vec3: return ImGui::DragFloat3(l, &static_cast<Vec3*>(value)->x, 0.02f);
        case FieldKind::Quat: {
            Quat* q = static_cast<Quat*>(value);
            Vec3 e = q->ToEuler();
            // An untouched rotation returns here without being written, so merely showing it never
            // sends it through angles and back.
            if (!ImGui::DragFloat3(l, &e.x, 0.5f)) return false;
            *q = Quat::Euler(e);
            return true;
        }
        case FieldKind::Color: return ImGui::ColorEdit4(l, &static_cast<Rgba*>(value)->r);
        case FieldKind::Curve: ImGui::TextDisabled("%s: a response curve", l); return false;
        case FieldKind::Enum: {
            const auto& et = static_cast<const EnumType&>(type);
            int current = et.get(value);
            const EnumName* name = et.FindValue(current);
            bool changed = false;
            // A stored number that matches no listed name shows as "?" and stays as it is until
            // the user picks an entry.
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
            GameObject* target = rt.object(value);
            // References are shown by the target's name only and cannot be edited here, hence the
            // constant false.
            ImGui::Text("%s: %s", l, target != nullptr ? target->name.c_str() : "none");
            return false;
        }
        case FieldKind::Asset: {
            const auto& at = static_cast<const AssetType&>(type);
            // The name is a fresh copy each frame; ImGui keeps the half-typed text itself while
            // the box is active. The asset is looked up only after Enter, and the result of
            // setByName decides whether this counts as an edit.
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
            if (rt.table != nullptr && ImGui::TreeNode(l)) {
                for (const FieldInfo& f : rt.table->fields) {
                    // The path grows by one name per level, which yields hint keys like
                    // "PlayerController/regular/dragCoeff". The |= evaluates its right side even
                    // when `changed` is already true; a short-circuiting || would stop drawing the
                    // remaining fields after an edit.
                    changed |= EditValue(f.name, path + "/" + f.name, *f.type, f.address(value));
                }
                ImGui::TreePop();
            }
            return changed;
        }
        case FieldKind::Array: {
            const auto& at = static_cast<const ArrayType&>(type);
            std::size_t n = at.size(value);
            bool changed = false;
            if (ImGui::TreeNode(l, "%s [%d]", l, static_cast<int>(n))) {
                for (std::size_t i = 0; i < n; ++i) {
                    ImGui::PushID(static_cast<int>(i));
                    // Elements pass on the array's own path without their index, so one hint
                    // serves them all.
                    changed |= EditValue(std::to_string(i), path, *at.element, at.at(value, i));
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
    return false;
}

void EditorPanels::Inspector(EditorSession& s) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - kPanelWidth - 8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y - 16), ImGuiCond_FirstUseEver);
    ImGui::Begin("Inspector");
    GameObject* o = s.selected();
    if (o == nullptr) {
        ImGui::TextDisabled("select an object in the scene tree");
        // ImGui wants an End for each Begin, on this early way out as well.
        ImGui::End();
        return;
    }
    // A null component tells NoteEdit that the field belongs to the object itself or its
    // transform.
    if (ImGui::InputText("name", &o->name, ImGuiInputTextFlags_EnterReturnsTrue)) s.NoteEdit(*o, nullptr, "name");
    bool active = o->activeSelf();
    if (ImGui::Checkbox("active", &active)) {
        o->SetActive(active);
        s.NoteEdit(*o, nullptr, "active");
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100);
    if (ImGui::DragInt("layer", &o->layer, 0.2f, 0, 31)) s.NoteEdit(*o, nullptr, "layer");
    Transform& t = o->transform();
    // The widgets work on copies, and each part goes back through its setter only when it was
    // edited, so dragging the position leaves rotation and scale unwritten.
    Vec3 p = t.localPosition(), e = t.localEulerAngles(), sc = t.localScale();
    if (ImGui::DragFloat3("position", &p.x, 0.02f)) {
        t.SetLocalPosition(p);
        s.NoteEdit(*o, nullptr, "transform/position");
    }
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) {
        t.SetLocalEulerAngles(e);
        s.NoteEdit(*o, nullptr, "transform/rotation");
    }
    if (ImGui::DragFloat3("scale", &sc.x, 0.02f)) {
        t.SetLocalScale(sc);
        s.NoteEdit(*o, nullptr, "transform/scale");
    }
    int index = 0;
    for (const auto& owned : o->components()) {
        Component* c = owned.get();
        // typeid on the dereferenced pointer gives the component's actual class, not Component. A
        // class the registry does not know is skipped.
        const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(std::type_index(typeid(*c)));
        // The index keeps ids apart when an object has two components of one type or when fields
        // of different components share a name.
        ImGui::PushID(index++);
        if (info != nullptr && ImGui::CollapsingHeader(info->name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            for (const FieldInfo& f : info->fields) {
                if (EditValue(f.name, info->name + "/" + f.name, *f.type, info->FieldAddress(f, *c))) {
                    // The edit is noted for the whole top-level field: changing dragCoeff inside
                    // "regular" notes "regular".
                    s.NoteEdit(*o, c, f.name);
                }
            }
        }
        ImGui::PopID();
    }
    ImGui::Separator();
    if (ImGui::Button("Copy as JSON")) {
        copied_ = s.ChangedFieldsJson();
        ImGui::SetClipboardText(copied_.c_str());
    }
    ImGui::SameLine();
    ImGui::TextDisabled(copied_.empty() ? "the edited fields, in the level format" : "copied");
    ImGui::End();
}

// Has to run between ImGui::NewFrame, which works out the capture flags, and ImGui::Render, which
// empties the queue of typed characters.
void EditorPanels::EditorInput(EditorSession& s, int height) {
    ImGuiIO& io = ImGui::GetIO();
    if (!io.WantCaptureMouse) {
        bool dragging = ImGui::IsMouseDown(ImGuiMouseButton_Right) || ImGui::IsMouseDown(ImGuiMouseButton_Middle);
        float px = io.DisplayFramebufferScale.x;
        // Holding a button still does not take the camera over; only movement does. At scale 2, a
        // drag of 10 points right and 5 down pans by (20, -10) pixels.
        if (dragging && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
            s.EngageFreeCamera();
            // Panel points, y down, to frame pixels, y up.
            s.freeCamera().Pan(io.MouseDelta.x * px, -io.MouseDelta.y * px, static_cast<float>(height));
        }
        if (io.MouseWheel != 0.0f) {
            s.EngageFreeCamera();
            s.freeCamera().Zoom(io.MouseWheel);
        }
    }
    if (!io.WantCaptureKeyboard) {
        // The false turns key repeat off, so holding space toggles the pause once instead of
        // flickering.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false)) s.clock().TogglePause();
        // Letters are read as typed text, so they follow the keyboard layout, and a capital N, R
        // or G does nothing.
        for (int i = 0; i < io.InputQueueCharacters.Size; ++i) {
            switch (io.InputQueueCharacters[i]) {
                case 'n': s.clock().SetPaused(true); s.clock().RequestStep(); break;
                case 'r': s.Restart(); break;
                case 'g': s.freeCamera().Release(); break;
                default: break;
            }
        }
    }
}

}  // namespace wobble
