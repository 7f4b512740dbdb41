#include "app/editor_demo/editor_demo.h"

#include <SDL_scancode.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/editor_app.h"
#include "engine/editor/editor_session.h"
#include "engine/editor/editor_view.h"
#include "engine/editor/view_tools.h"
#include "engine/runtime/engine.h"

namespace wobble {

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The designer's hand on the editor's mouse and keys, a frame at a time.
class Hand {
public:
    explicit Hand(EditorApp& app) : app_(app) {}

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            app_.SetHand(in_);
            app_.Frame(kFrame);
            ++frames_;
            in_.keys.clear();
            in_.text.clear();
        }
    }
    void MoveTo(const Vec2& to, int frames) {
        const Vec2 from = in_.mouse;
        for (int i = 1; i <= frames; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(frames);
            in_.mouse = {from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * u};
            Frames(1);
        }
    }
    void Down(bool down) {
        in_.buttons[0] = down;
        Frames(1);
    }
    void Click(const Vec2& at, bool ctrl = false) {
        MoveTo(at, 3);
        in_.ctrl = ctrl;
        Down(true);
        Down(false);
        in_.ctrl = false;
        Frames(1);
    }
    void Drag(const Vec2& from, const Vec2& to, int frames) {
        MoveTo(from, 3);
        Down(true);
        MoveTo(to, frames);
        Down(false);
        Frames(1);
    }
    void Key(int scancode, bool ctrl = false) {
        in_.ctrl = ctrl;
        in_.keys = {scancode};
        Frames(1);
        in_.ctrl = false;
        Frames(1);
    }
    void Type(const std::string& text) {
        in_.text = text;
        Frames(1);
    }
    PanelInput& input() { return in_; }
    int frames() const { return frames_; }

private:
    EditorApp& app_;
    PanelInput in_;
    int frames_ = 0;
};

class Demo {
public:
    Demo(EditorApp& app, Hand& hand) : app_(app), hand_(hand) {}

    // A world point of the level's plane, in window points.
    Vec2 At(const Vec3& world) const {
        EditorView view = EditorView::Of(app_.engine(), app_.session().freeCamera());
        Vec3 s = view.ToScreen(world);
        return {s.x, static_cast<float>(view.height) - s.y};
    }
    bool Item(const std::string& key, Vec2& centre, std::string& error) const {
        Vec2 a, b;
        if (app_.panels() == nullptr || !app_.panels()->ItemRect(key, a, b)) {
            error = "the editor shows no " + key;
            return false;
        }
        centre = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
        return true;
    }
    // Finds a piece in the palette by its filter and drags it into the view,
    // onto `world`; with `picture`, the picture is taken on the way, the piece
    // following the pointer over the level.
    bool Place(const std::string& prefab, const Vec3& world, std::string& error, const std::string& picture = "") {
        Vec2 filter, item;
        if (!Item("palette:filter", filter, error)) return false;
        hand_.Click(filter);
        hand_.Key(SDL_SCANCODE_A, true);  // all of what is there, to type over
        hand_.Type(prefab);
        hand_.Frames(2);
        if (!Item("palette:" + prefab, item, error)) return false;
        const std::size_t before = app_.session().editor().history().undoCount();
        hand_.MoveTo(item, 3);
        hand_.Down(true);
        hand_.MoveTo({item.x + 30, item.y}, 4);  // a drag, not a click
        const Vec2 to = At(world);
        if (!picture.empty()) {
            // Most of the way, then the picture of the piece on its way in.
            hand_.MoveTo({to.x - 70, to.y - 40}, 16);
            app_.SetDrawing(true);
            hand_.Frames(2);
            if (!app_.Screenshot(picture, error)) return false;
            app_.SetDrawing(false);
        }
        hand_.MoveTo(to, 12);
        hand_.Down(false);
        hand_.Frames(2);
        if (app_.session().editor().history().undoCount() != before + 1) {
            error = "placing " + prefab + " made no edit (" + app_.panels()->message() + app_.tools().lastError() + ")";
            return false;
        }
        return true;
    }
    // Types `value` into one box of a vector field of the inspector (0 x, 1 y, 2 z).
    bool TypeInto(const std::string& field, int box, const std::string& value, std::string& error) {
        Vec2 a, b;
        if (app_.panels() == nullptr || !app_.panels()->ItemRect("inspector:" + field, a, b)) {
            error = "the inspector shows no " + field;
            return false;
        }
        // Three boxes, then the label.
        const float label = 60.0f;
        const float w = (b.x - a.x - label) / 3.0f;
        hand_.Click({a.x + w * (static_cast<float>(box) + 0.5f), (a.y + b.y) * 0.5f}, /*ctrl=*/true);
        hand_.Key(SDL_SCANCODE_A, true);
        hand_.Type(value);
        hand_.Key(SDL_SCANCODE_RETURN);
        hand_.Frames(2);
        return true;
    }

private:
    EditorApp& app_;
    Hand& hand_;
};

}  // namespace

bool BuildEditorDemo(const EditorDemoOptions& options, EditorDemoResult& result, std::string& error) {
    namespace fs = std::filesystem;
    result = EditorDemoResult{};
    // Built from nothing: an old demo level and its proof go first.
    const std::string proof = EditorSession::ProofFileFor(options.sceneFile);
    std::error_code ec;
    fs::remove(options.dataDir + "/" + options.sceneFile, ec);
    fs::remove(options.dataDir + "/" + proof, ec);

    EditorAppOptions o;
    o.dataDir = options.dataDir;
    o.sceneFile = options.sceneFile;
    o.offscreen = true;
    std::unique_ptr<EditorApp> app = EditorApp::Create(o, error);
    if (!app) return false;
    if (!app->hasPanels()) {
        error = "the editor has no panels in this build";
        return false;
    }
    app->SetDrawing(false);
    Hand hand(*app);
    Demo demo(*app, hand);
    EditorSession& session = app->session();
    SceneEditor& editor = session.editor();
    hand.input().mouse = {640, 400};
    hand.Frames(5);

    // What every level holds, then the course: a floor, its bounds, a key and
    // the gate, all where the view shows them between the panels.
    struct Piece {
        const char* prefab;
        Vec3 at;
    } pieces[] = {
        {"level_managers", {0, 7, 0}},
        {"overlay", {2, 7, 0}},
        {"level_theme", {4, 7, 0}},
        {"level_ambiance", {6, 7, 0}},
        {"player", {0, 0.5f, 0}},
        {"camera_rig", {8, 7, 0}},
        {"level_ground", {6, 0, 0}},
    };
    for (const Piece& p : pieces) {
        if (!demo.Place(p.prefab, p.at, error)) return false;
    }
    // The floor as long and deep as the course, typed into the inspector.
    if (!demo.TypeInto("scale", 0, "20", error) || !demo.TypeInto("scale", 1, "6", error) ||
        !demo.TypeInto("scale", 2, "4", error)) {
        return false;
    }
    // The gate before its key: a key needs the gate it opens.
    if (!demo.Place("level_bounds", {6, -4, 0}, error) || !demo.Place("element_finish_gate", {12, 0, 0}, error) ||
        !demo.Place("element_key", {7, 1, 0}, error, options.picture)) {
        return false;
    }
    hand.Key(SDL_SCANCODE_S, /*ctrl=*/true);
    if (editor.dirty()) {
        error = "ctrl+S did not save: " + std::string(app->panels()->message());
        return false;
    }
    result.edits = static_cast<int>(editor.history().undoCount());

    // The proof: record, tap to start, then hold the stick to the right until the level is won.
    Vec2 record;
    if (!demo.Item("button:Record proof", record, error)) return false;
    hand.Click(record);
    if (session.mode() != EditorMode::Recording) {
        error = "the recording did not start: " + std::string(app->panels()->message());
        return false;
    }
    hand.MoveTo({640, 420}, 10);
    hand.Frames(90);
    hand.Down(true);
    hand.Frames(2);
    hand.Down(false);
    hand.Frames(30);
    hand.Down(true);
    hand.MoveTo({820, 420}, 12);
    for (int i = 0; i < 60 * 40 && session.mode() != EditorMode::Editing; ++i) hand.Frames(1);
    hand.Down(false);
    hand.Frames(2);
    result.status = session.status();
    result.frames = hand.frames();
    result.proofFile = proof;
    if (result.status.rfind("proof saved", 0) != 0) {
        error = "no proof: " + result.status;
        return false;
    }
    return true;
}

}  // namespace wobble
