// ViewTools: what the pointer does in the editor's view while a level is
// edited, turned into edits of the one edit layer (SceneEditor), so the
// window and the tests go the same way. A click selects the topmost object
// under the pointer (the piece it belongs to; a second click on a selected
// piece goes into it); shift or ctrl adds or takes away; a drag on empty
// ground draws a box that selects the pieces in it. The selection carries
// handles, drawn with the debug drawing in front of everything: move (an
// arrow for x, one for y, a square for both), rotate (a ring, about the view
// axis) and scale (x, y, and the centre for both). Dragging a handle, or a
// selected piece itself, shows the change at once and makes it one edit when
// let go. Moves snap to 0.25 units, turns to 15 degrees, scales to quarter
// steps, unless alt is held. Arrow keys nudge by a snap step (alt: a
// hundredth). A piece dragged in from the palette follows the pointer and is
// one edit with its placing when dropped in the view.
//
//   tools.Pointer({pixel, down, shift, ctrl, alt}, view);    // once a frame, over the view
//   tools.Draw(debugDraw, view);                              // in the editor's overlay
#pragma once

#include <string>
#include <vector>

#include "engine/editor/editor_view.h"
#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace wobble {

class DebugDraw;
class GameObject;
class SceneEditor;
class World;

struct PointerInput {
    Vec2 pixel{};       // frame pixels, y up
    bool down = false;  // the left button
    bool shift = false;
    bool ctrl = false;
    bool alt = false;   // no snapping
};

enum class HandleMode { Move, Rotate, Scale };

class ViewTools {
public:
    // Handle sizes in frame pixels (scaled with the frame by SetPixelScale).
    static constexpr float kHandleLength = 90.0f;
    static constexpr float kPickRadius = 9.0f;
    static constexpr float kDragStart = 4.0f;  // pixels a press moves before it is a drag
    static constexpr float kFineNudge = 0.01f;
    inline static constexpr Rgba kSelected{1.0f, 0.9f, 0.2f, 1.0f};
    inline static constexpr Rgba kBox{0.5f, 0.8f, 1.0f, 1.0f};

    ViewTools(SceneEditor& editor, World& world) : editor_(editor), world_(world) {}

    void SetMode(HandleMode m) { mode_ = m; }
    HandleMode mode() const { return mode_; }
    // Pixels of the frame per pixel the handles are designed for (high-DPI frames).
    void SetPixelScale(float s) { scale_ = s > 0.0f ? s : 1.0f; }

    // One frame of the pointer over the view (not over a panel).
    void Pointer(const PointerInput& p, const EditorView& view);
    // The pointer left the view or the view stopped taking it: a drag under
    // way is dropped without an edit.
    void Cancel();
    bool dragging() const { return drag_ != Drag::None; }

    // Arrow keys: by a snap step (fine: a hundredth) in x and y.
    bool Nudge(int dx, int dy, bool fine, std::string& error);

    // A piece from the palette: placed (and selected) when first over the
    // view, follows the pointer, dropped or taken back.
    bool BeginPlacement(const std::string& prefab, const Vec2& pixel, const EditorView& view, bool noSnap, std::string& error);
    void MovePlacement(const Vec2& pixel, const EditorView& view, bool noSnap);
    bool EndPlacement(bool drop, std::string& error);
    bool placing() const { return placing_; }

    // The topmost object under a pixel (any object, the deepest that draws or collides), or null.
    GameObject* Pick(const Vec2& pixel, const EditorView& view) const;
    // Where the handles sit: the primary selection's pivot on the screen.
    bool Pivot(const EditorView& view, Vec3& world, Vec2& pixel) const;
    // The end of a handle (for the tests and the panels' hints): x arrow,
    // y arrow, centre; the ring's rightmost point for Rotate.
    enum class Part { None, X, Y, Both, Ring };
    Vec2 HandlePixel(Part part, const EditorView& view) const;

    void Draw(DebugDraw& dd, const EditorView& view) const;

    const std::string& lastError() const { return error_; }
    // The box being drawn, in pixels (for the panels), when selecting by box.
    bool boxing(Vec2& a, Vec2& b) const;

private:
    enum class Drag { None, Press, Handle, Body, Box };
    Part HitHandle(const Vec2& pixel, const EditorView& view) const;
    void StartDrag(Drag kind, Part part, const PointerInput& p, const EditorView& view);
    void Preview(const PointerInput& p, const EditorView& view);
    void Finish(const PointerInput& p, const EditorView& view);
    // The change the drag stands for now.
    Vec3 MoveDelta(const PointerInput& p, const EditorView& view) const;
    float TurnDegrees(const PointerInput& p, const EditorView& view) const;
    Vec3 ScaleFactor(const PointerInput& p, const EditorView& view) const;
    void SelectBox(const PointerInput& p, const EditorView& view);
    void Restore();

    SceneEditor& editor_;
    World& world_;
    HandleMode mode_ = HandleMode::Move;
    float scale_ = 1.0f;
    std::string error_;

    Drag drag_ = Drag::None;
    Part part_ = Part::None;
    PointerInput start_{};
    bool wasDown_ = false;
    bool moved_ = false;               // the pointer went past kDragStart since the press
    bool pressedSelected_ = false;   // the press landed on something already selected
    GameObject* pressedOn_ = nullptr;  // only compared, never followed after a rebuild
    Vec3 pivotStart_{};
    Vec2 pivotPixel_{};
    Vec3 planeStart_{};
    // The selection's poses when the drag began, to show the change from.
    struct Start {
        GameObject* object;
        Vec3 position;
        Quat rotation;
        Vec3 localScale;
        Vec3 authoredScale;
    };
    std::vector<Start> starts_;
    bool placing_ = false;
    std::string placingPrefab_;
    Vec3 placed_{};        // where the placed piece is to go
    Vec2 lastPointer_{};
};

}  // namespace wobble
