/*
 * Turns pointer input into selection, handle drags, box selection and the placing of prefabs, and
 * draws the handles and the outlines of the selection. A press goes through Pointer, which tries
 * the handles first and then Pick, and StartDrag records the poses everything later is measured
 * from. While the button is down, Preview moves the live objects without touching the document. On
 * release, Finish works out the change, has Restore put the recorded poses back and hands the
 * change to the SceneEditor as one edit. Placement runs beside this with its own begin, move and
 * end calls but shares the recorded poses, and Pointer stands aside while it lasts.
 */
#include "engine/editor/view_tools.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/editor/scene_editor.h"
#include "engine/math/mat4.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/render/debug_draw.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace wobble {

namespace {

// The handles are drawn this far in front of the camera: in front of the level.
constexpr float kHandleDepth = 2.0f;
// Red stands for the x axis, green for the y axis, blue for the turning ring and white for the
// square in the centre.
const Rgba kRed{1.0f, 0.25f, 0.2f, 1.0f};
const Rgba kGreen{0.3f, 1.0f, 0.3f, 1.0f};
const Rgba kBlue{0.35f, 0.6f, 1.0f, 1.0f};
const Rgba kCentre{1.0f, 1.0f, 1.0f, 1.0f};

// Projects p onto the line through a and b and clamps the parameter to the segment's ends. With a
// (0,0) and b (10,0), the point (5,3) gives t 0.5 and distance 3, while (14,3) is clamped to b and
// gives 5. A segment of no length takes t 0, which is the distance to a.
float SegmentDistance(const Vec2& p, const Vec2& a, const Vec2& b) {
    Vec2 ab{b.x - a.x, b.y - a.y}, ap{p.x - a.x, p.y - a.y};
    float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0.0f ? mathf::Clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    float dx = a.x + ab.x * t - p.x, dy = a.y + ab.y * t - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

float Length(const Vec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The ray's entry into a box [lo, hi] given in a space the ray was carried
// into (origin o, direction d); -1 when it misses.
float RayBox(const Vec3& o, const Vec3& d, const Vec3& lo, const Vec3& hi) {
    // The ray is inside the box where it is inside all three slabs at once, so [t0, t1] starts
    // unbounded and shrinks with each axis.
    float t0 = -1e30f, t1 = 1e30f;
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, ls[3] = {lo.x, lo.y, lo.z}, hs[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab cannot be divided by its direction: it either lies between
        // the two planes and sets no limit, or misses for good.
        if (std::fabs(ds[i]) < 1e-9f) {
            if (os[i] < ls[i] || os[i] > hs[i]) return -1.0f;
            continue;
        }
        float a = (ls[i] - os[i]) / ds[i], b = (hs[i] - os[i]) / ds[i];
        // A ray running towards the negative side meets the high plane first.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return -1.0f;
    }
    // The box lies wholly behind the origin. An origin inside the box has t0 below zero and t1
    // above it, and counts as a hit at distance 0.
    if (t1 < 0.0f) return -1.0f;
    return t0 < 0.0f ? 0.0f : t0;
}

// Gives the parameter of the ray's entry into a collider's shape, or -1 for a miss. Box and
// capsule are turned into their own frame by a rotation, which keeps lengths, so the results of
// all kinds can be compared. The sphere's equation leaves out the square of d, so d has to be of
// unit length.
float RayShape(const Vec3& o, const Vec3& d, const WorldShape& s) {
    switch (s.kind) {
        case ShapeKind::Box: {
            Quat inv = s.rotation.Inverse();
            return RayBox(inv * (o - s.center), inv * d, s.halfExtents * -1.0f, s.halfExtents);
        }
        case ShapeKind::Sphere: {
            Vec3 m = o - s.center;
            float b = Vec3::Dot(m, d), c = Vec3::Dot(m, m) - s.radius * s.radius;
            // Outside the sphere and heading away from it: without this test both roots are
            // negative, and the clamp at the end would report a hit at 0.
            if (c > 0.0f && b > 0.0f) return -1.0f;
            float disc = b * b - c;
            if (disc < 0.0f) return -1.0f;
            // The nearer of the two roots. From (0,0,-5) along +z at a sphere of radius 1 in the
            // origin, b is -5, c is 24 and disc is 1, so t is 4.
            float t = -b - std::sqrt(disc);
            return t < 0.0f ? 0.0f : t;
        }
        case ShapeKind::Capsule: {
            // Near enough for picking: the box around the capsule in its own frame.
            Quat r = Quat::FromToRotation({0, 1, 0}, s.axis);
            Quat inv = r.Inverse();
            // Y runs along the capsule's axis here, and the round ends reach one radius beyond
            // halfHeight. The corners of this box count as hits although the capsule does not fill
            // them.
            Vec3 half{s.radius, s.halfHeight + s.radius, s.radius};
            return RayBox(inv * (o - s.center), inv * d, half * -1.0f, half);
        }
        case ShapeKind::None: break;
    }
    return -1.0f;
}

}  // namespace

// Finds the object whose mesh bounds or collider the ray enters first, or null. Triangles are not
// tested, so a click in an empty corner of a mesh's box still hits. The result may be an object
// inside a prefab; Pointer asks the editor for the written object it belongs to.
GameObject* ViewTools::Pick(const Vec2& pixel, const EditorView& view) const {
    const Vec3 o = view.position, d = view.Ray(pixel);
    GameObject* best = nullptr;
    float bestT = 1e30f;
    world_.ForEachObject([&](GameObject& obj) {
        if (!obj.activeInHierarchy() || obj.IsDestroyRequestedInHierarchy()) return;
        float t = -1.0f;
        if (const MeshRenderer* r = obj.GetComponent<MeshRenderer>(); r != nullptr && r->enabled) {
            if (const Mesh* mesh = r->DrawMesh()) {
                // The bounds are given in the mesh's own space, so the ray is carried there
                // instead of boxing the turned mesh in the world.
                Mat4 inv = obj.transform().localToWorldMatrix().Inverse();
                float tm = RayBox(inv.MultiplyPoint(o), inv.MultiplyVector(d), mesh->boundsMin(), mesh->boundsMax());
                // The parameter is the same in both spaces: the ray was carried across whole.
                if (tm >= 0.0f) t = tm;
            }
        }
        for (const auto& c : obj.components()) {
            const auto* col = dynamic_cast<const Collider*>(c.get());
            if (col == nullptr || !col->enabled) continue;
            float tc = RayShape(o, d, col->ComputeWorldShape());
            // An object counts with its nearest hit among mesh and colliders; a negative t means
            // nothing of it has been hit yet.
            if (tc >= 0.0f && (t < 0.0f || tc < t)) t = tc;
        }
        // The strict comparison keeps the object visited first when two are hit at the same
        // distance.
        if (t >= 0.0f && t < bestT) {
            bestT = t;
            best = &obj;
        }
    });
    return best;
}

// Gives the place of the primary selection in the world and on the screen. It returns false when
// nothing is selected, leaving both outputs untouched, or when the point is not in front of the
// camera, in which case both are still filled in.
bool ViewTools::Pivot(const EditorView& view, Vec3& world, Vec2& pixel) const {
    GameObject* p = editor_.primary();
    if (p == nullptr) return false;
    // During a drag the handles follow the previewed object; otherwise they stand where the data
    // puts it, even if a component has moved it since. StartDrag empties starts_ before it calls
    // this, so a drag's own pivot is the authored place.
    world = dragging() && !starts_.empty() ? p->transform().position() : editor_.AuthoredWorldPosition(*p);
    Vec3 s = view.ToScreen(world);
    pixel = {s.x, s.y};
    return s.z > 0.0f;
}

// The pixel at which a part can be grabbed, in agreement with HitHandle and Draw: the tips of the
// axes, or the rightmost point of the ring, whose radius is 0.8 of the handle length. Pixel y
// grows upwards here.
Vec2 ViewTools::HandlePixel(Part part, const EditorView& view) const {
    Vec3 w;
    Vec2 p;
    if (!Pivot(view, w, p)) return p;
    const float L = kHandleLength * scale_;
    switch (part) {
        case Part::X: return {p.x + L, p.y};
        case Part::Y: return {p.x, p.y + L};
        case Part::Ring: return {p.x + 0.8f * L, p.y};
        default: return p;
    }
}

ViewTools::Part ViewTools::HitHandle(const Vec2& pixel, const EditorView& view) const {
    Vec3 w;
    Vec2 p;
    if (!Pivot(view, w, p)) return Part::None;
    const float L = kHandleLength * scale_, r = kPickRadius * scale_;
    const Vec2 x{p.x + L, p.y}, y{p.x, p.y + L};
    switch (mode_) {
        case HandleMode::Move:
            // The centre goes first because both arrows start in it: tested later, it would lose
            // its pixels to the x or y shaft.
            if (std::fabs(pixel.x - p.x) <= r * 1.2f && std::fabs(pixel.y - p.y) <= r * 1.2f) return Part::Both;
            if (SegmentDistance(pixel, p, x) <= r) return Part::X;
            if (SegmentDistance(pixel, p, y) <= r) return Part::Y;
            return Part::None;
        case HandleMode::Scale:
            // When scaling, the squares at the ends are grabbed and not the lines leading to them.
            if (Length({pixel.x - x.x, pixel.y - x.y}) <= r * 1.3f) return Part::X;
            if (Length({pixel.x - y.x, pixel.y - y.y}) <= r * 1.3f) return Part::Y;
            if (Length({pixel.x - p.x, pixel.y - p.y}) <= r * 1.3f) return Part::Both;
            return Part::None;
        case HandleMode::Rotate:
            // A band of r to either side of the circle. A press well inside the ring misses it and
            // so falls through to the objects there.
            if (std::fabs(Length({pixel.x - p.x, pixel.y - p.y}) - 0.8f * L) <= r) return Part::Ring;
            return Part::None;
    }
    return Part::None;
}

// Records everything a drag is measured from: the press, the pivot in world and pixels, and the
// pose of each selected object. Preview, Restore and the delta methods read these values, so the
// selection must be settled before this is called.
void ViewTools::StartDrag(Drag kind, Part part, const PointerInput& p, const EditorView& view) {
    drag_ = kind;
    // A body drag comes out of a press that has already passed the threshold; a handle drag still
    // has to pass it in Pointer.
    moved_ = kind == Drag::Body;
    part_ = part;
    start_ = p;
    starts_.clear();
    Vec3 w;
    Vec2 px;
    Pivot(view, w, px);
    pivotStart_ = w;
    pivotPixel_ = px;
    // The press is carried onto the plane through the pivot parallel to the level, so that a
    // pointer movement matches the object's movement at its own depth.
    planeStart_ = view.OnPlane(p.pixel, w.z);
    for (GameObject* o : editor_.selection()) {
        Vec3 pos, scale;
        Quat rot;
        // An object for which the editor has no authored pose is scaled from its live scale
        // instead.
        if (!editor_.AuthoredLocal(*o, pos, rot, scale)) scale = o->transform().localScale();
        starts_.push_back({o, o->transform().position(), o->transform().rotation(), o->transform().localScale(), scale});
    }
}

void ViewTools::Cancel() {
    // A press or a box has not moved any object, so there is nothing to put back.
    if (drag_ == Drag::Handle || drag_ == Drag::Body) Restore();
    drag_ = Drag::None;
    starts_.clear();
    wasDown_ = false;
}

// Puts the selected objects back to their recorded poses. It leaves the drag state and starts_
// alone, so callers can still read them and must clear them themselves.
void ViewTools::Restore() {
    for (const Start& s : starts_) {
        s.object->transform().SetPosition(s.position);
        s.object->transform().SetRotation(s.rotation);
        s.object->transform().SetLocalScale(s.localScale);
    }
}

// The movement of the pivot since the press, within the level's plane and along one axis when an
// arrow is held. The place reached is snapped, not the distance: from x 1.1, a pull of 0.3 leads
// to 1.4, which rounds to 1.5, so the delta is 0.4 and the piece lands on the grid.
Vec3 ViewTools::MoveDelta(const PointerInput& p, const EditorView& view) const {
    Vec3 now = view.OnPlane(p.pixel, pivotStart_.z);
    Vec3 d = now - planeStart_;
    d.z = 0.0f;
    if (part_ == Part::X) d.y = 0.0f;
    if (part_ == Part::Y) d.x = 0.0f;
    if (!p.alt) {
        Vec3 target = pivotStart_ + d;
        const float step = SceneEditor::kMoveStep;
        // An axis that is not being dragged is not rounded either; otherwise pulling the x arrow
        // would shift a piece whose y is off the grid.
        if (part_ != Part::Y) target.x = std::round(target.x / step) * step;
        if (part_ != Part::X) target.y = std::round(target.y / step) * step;
        d = target - pivotStart_;
        d.z = 0.0f;
    }
    return d;
}

// The signed angle from the press to the pointer as seen from the pivot, between -180 and 180.
// From (1,0) to (0,1) the cross product is 1 and the dot product 0, which gives 90. Too close to
// the pivot there is no direction to measure, and the answer is 0.
float ViewTools::TurnDegrees(const PointerInput& p, const EditorView& view) const {
    Vec3 a = planeStart_ - pivotStart_, b = view.OnPlane(p.pixel, pivotStart_.z) - pivotStart_;
    if (std::fabs(a.x) + std::fabs(a.y) < 1e-6f || std::fabs(b.x) + std::fabs(b.y) < 1e-6f) return 0.0f;
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * mathf::kRad2Deg;
}

Vec3 ViewTools::ScaleFactor(const PointerInput& p, const EditorView& view) const {
    (void)view;
    Vec2 s0{start_.pixel.x - pivotPixel_.x, start_.pixel.y - pivotPixel_.y};
    Vec2 s1{p.pixel.x - pivotPixel_.x, p.pixel.y - pivotPixel_.y};
    Vec3 f{1, 1, 1};
    // A press less than a pixel from the pivot would make the quotient explode, so it leaves the
    // scale unchanged.
    auto ratio = [](float now, float was) { return std::fabs(was) < 1.0f ? 1.0f : now / was; };
    if (part_ == Part::X) f.x = ratio(s1.x, s0.x);
    if (part_ == Part::Y) f.y = ratio(s1.y, s0.y);
    if (part_ == Part::Both) f.x = f.y = ratio(Length(s1), Length(s0));
    // Snapped on the primary's own scale; never flat or turned inside out.
    if (!starts_.empty()) {
        const Vec3 a = starts_.front().authoredScale;
        // Turns a raw factor into one that brings the primary to a grid scale. With base 2 and
        // factor 1.3, the scale 2.6 rounds to 2.5 and the factor becomes 1.25. The other selected
        // objects take the same factor and may land off the grid.
        auto fix = [&](float& factor, float base) {
            // No factor can change a scale of zero, and the division below needs a base.
            if (std::fabs(base) < 1e-6f) {
                factor = 1.0f;
                return;
            }
            float to = base * factor;
            if (!p.alt) to = std::round(to / SceneEditor::kScaleStep) * SceneEditor::kScaleStep;
            const float least = p.alt ? 0.01f : SceneEditor::kScaleStep;
            // Rounding can reach zero, from which no later factor could bring the piece back. Base
            // 2 with factor 0.05 gives 0.1, which rounds to 0 and is raised to 0.25.
            if (std::fabs(to) < least) to = std::copysign(least, base);
            factor = to / base;
        };
        if (part_ != Part::Y) fix(f.x, a.x);
        if (part_ != Part::X) fix(f.y, a.y);
        // Rounded separately, x and y could drift apart; the factor of x serves for both, so the
        // proportions stay.
        if (part_ == Part::Both) f.y = f.x;
    }
    return f;
}

void ViewTools::Preview(const PointerInput& p, const EditorView& view) {
    if (starts_.empty()) return;
    if (drag_ == Drag::Body || mode_ == HandleMode::Move) {
        Vec3 d = MoveDelta(p, view);
        // Counted from the recorded position and not the current one, so repeated calls do not add
        // up.
        for (const Start& s : starts_) s.object->transform().SetPosition(s.position + d);
        return;
    }
    if (mode_ == HandleMode::Rotate) {
        float deg = TurnDegrees(p, view);
        if (!p.alt) deg = std::round(deg / SceneEditor::kTurnStep) * SceneEditor::kTurnStep;
        Quat q = Quat::AngleAxis(deg, {0, 0, 1});
        // Positions are left alone, so each object turns about its own pivot and the selection
        // does not swing round the primary.
        for (const Start& s : starts_) s.object->transform().SetRotation(q * s.rotation);
        return;
    }
    Vec3 f = ScaleFactor(p, view);
    for (const Start& s : starts_) s.object->transform().SetLocalScale({s.localScale.x * f.x, s.localScale.y * f.y, s.localScale.z * f.z});
}

void ViewTools::SelectBox(const PointerInput& p, const EditorView& view) {
    // The box may be drawn in any direction, so the corners are put in order first.
    const float x0 = std::min(start_.pixel.x, p.pixel.x), x1 = std::max(start_.pixel.x, p.pixel.x);
    const float y0 = std::min(start_.pixel.y, p.pixel.y), y1 = std::max(start_.pixel.y, p.pixel.y);
    if (!(p.shift || p.ctrl)) editor_.ClearSelection();
    // Pieces one can see: written in the scene, with something that draws
    // or collides in them (not the managers, cameras or empty groups).
    world_.ForEachObject([&](GameObject& o) {
        if (!editor_.IsWritten(o) || !o.activeInHierarchy()) return;
        bool visible = o.GetComponentInChildren<MeshRenderer>(false) != nullptr || o.GetComponentInChildren<Collider>(false) != nullptr;
        if (!visible) return;
        // A group of pieces is not a piece.
        if (o.components().empty() && o.transform().childCount() > 0) {
            // A group with written children is passed over, since those children are tested on
            // their own. A prefab's root without components stays a piece, because the objects
            // inside it are not written in the scene.
            bool writtenChild = false;
            for (Transform* c : o.transform().children()) writtenChild = writtenChild || editor_.IsWritten(c->gameObject());
            if (writtenChild) return;
        }
        Vec3 s = view.ToScreen(editor_.AuthoredWorldPosition(o));
        // A piece is caught by its authored pivot and not by its outline, so one that merely
        // reaches into the box is left out.
        if (s.z > 0.0f && s.x >= x0 && s.x <= x1 && s.y >= y0 && s.y <= y1) editor_.Select(&o, true);
    });
}

void ViewTools::Finish(const PointerInput& p, const EditorView& view) {
    const Drag drag = drag_;
    drag_ = Drag::None;
    error_.clear();
    switch (drag) {
        case Drag::None: break;
        case Drag::Press: {
            // The keys held at the press decide, even if they are let go before the button.
            // Pointer has already toggled the piece then, so nothing is left to do here.
            const bool modifier = start_.shift || start_.ctrl;
            if (pressedOn_ == nullptr) {
                if (!modifier) editor_.ClearSelection();
            } else if (pressedSelected_ && !modifier) {
                // A second click on a selected piece goes one step into it,
                // towards what is under the pointer.
                GameObject* sel = nullptr;
                // Climbs from the object hit to the nearest selected one above it.
                for (GameObject* g = pressedOn_; g != nullptr;) {
                    if (editor_.IsSelected(*g)) {
                        sel = g;
                        break;
                    }
                    Transform* up = g->transform().parent();
                    g = up != nullptr ? &up->gameObject() : nullptr;
                }
                GameObject* deeper = nullptr;
                // Climbs again and stops just below that object. With Course selected, a click on
                // Course/Ground1/Block selects Ground1, and the next click selects Block. When the
                // selected object itself was hit, deeper stays null and the selection is kept.
                for (GameObject* g = pressedOn_; g != nullptr && g != sel;) {
                    deeper = g;
                    Transform* up = g->transform().parent();
                    g = up != nullptr ? &up->gameObject() : nullptr;
                }
                if (deeper != nullptr) editor_.Select(deeper);
            }
            break;
        }
        case Drag::Box: SelectBox(p, view); break;
        case Drag::Body:
        case Drag::Handle: {
            // A piece dragged by its body moves whatever the handle mode is.
            const bool move = drag == Drag::Body || mode_ == HandleMode::Move;
            Vec3 d = move ? MoveDelta(p, view) : Vec3{};
            float deg = !move && mode_ == HandleMode::Rotate ? TurnDegrees(p, view) : 0.0f;
            Vec3 f = !move && mode_ == HandleMode::Scale ? ScaleFactor(p, view) : Vec3{1, 1, 1};
            // The preview must be gone before the edit, and also when no edit follows: a drag that
            // ends where it began makes no undo step and has to leave the pieces where they were.
            Restore();
            if (move && (d.x != 0.0f || d.y != 0.0f)) editor_.MoveBy(d, error_);
            // The unrounded angle is passed on; with snapping, Rotate brings the primary's
            // resulting angle onto the step.
            if (!move && mode_ == HandleMode::Rotate && std::fabs(deg) > 1e-3f) editor_.Rotate(deg, error_, !p.alt);
            if (!move && mode_ == HandleMode::Scale && (f.x != 1.0f || f.y != 1.0f)) editor_.ScaleBy(f, error_);
            break;
        }
    }
    starts_.clear();
    pressedOn_ = nullptr;
}

// Takes the pointer's state, not events: a press or release is found by comparing with the state
// at the last call, so it has to be called steadily, also with the button up.
void ViewTools::Pointer(const PointerInput& p, const EditorView& view) {
    const bool pressed = p.down && !wasDown_;
    const bool released = !p.down && wasDown_;
    wasDown_ = p.down;
    lastPointer_ = p.pixel;
    // The button state is already noted above, so a button held at the end of a placement is not
    // taken for a new press.
    if (placing_) return;
    if (pressed) {
        error_.clear();
        pressedOn_ = nullptr;
        pressedSelected_ = false;
        // A click with a modifier picks; a handle is grabbed without one.
        Part h = editor_.primary() != nullptr && !p.shift && !p.ctrl ? HitHandle(p.pixel, view) : Part::None;
        GameObject* hit = Pick(p.pixel, view);
        if (h != Part::None) {
            // Kept for the case that the handle is let go unmoved and the press turns into a click
            // on this object.
            pressedOn_ = hit;
            pressedSelected_ = true;
            StartDrag(Drag::Handle, h, p, view);
            return;
        }
        if (hit != nullptr) {
            GameObject* written = editor_.WrittenObject(hit);
            // True when the hit object or one above it is selected. A plain press then keeps the
            // selection, so several pieces can be dragged together by one of them; Finish steps
            // deeper if it stays a click.
            bool under = false;
            for (GameObject* g = hit; g != nullptr && !under;) {
                under = editor_.IsSelected(*g);
                Transform* up = g->transform().parent();
                g = up != nullptr ? &up->gameObject() : nullptr;
            }
            if (p.shift || p.ctrl) {
                editor_.Select(written != nullptr ? written : hit, false, true);
            } else if (!under) {
                editor_.Select(written != nullptr ? written : hit);
            }
            pressedOn_ = hit;
            pressedSelected_ = under;
        }
        // Whether this is a click, a drag or a box is open until the pointer has passed the
        // threshold or the button is let go.
        StartDrag(Drag::Press, Part::Both, p, view);
        return;
    }
    if (drag_ == Drag::Press && p.down && Length({p.pixel.x - start_.pixel.x, p.pixel.y - start_.pixel.y}) > kDragStart * scale_) {
        const bool modifier = start_.shift || start_.ctrl;
        if (pressedOn_ != nullptr && !modifier && editor_.primary() != nullptr) {
            // Dragging a piece moves the selection, free in the level's plane.
            const PointerInput first = start_;
            // The drag begins at the press and not here, so the pixels spent on passing the
            // threshold count towards the move.
            StartDrag(Drag::Body, Part::Both, first, view);
        } else {
            drag_ = Drag::Box;
        }
    }
    if (p.down && (drag_ == Drag::Handle || drag_ == Drag::Body)) {
        // Once passed, the threshold stays passed, so a handle can be brought back to its start
        // without the drag turning into a click.
        moved_ = moved_ || Length({p.pixel.x - start_.pixel.x, p.pixel.y - start_.pixel.y}) > kDragStart * scale_;
        if (moved_) Preview(p, view);
    }
    if (released) {
        // A handle let go where it was taken is a click on what lies under it.
        if (drag_ == Drag::Handle && !moved_) {
            Restore();
            // With nothing under the handle the drag simply ends, and the selection is kept; as a
            // press it would be cleared.
            drag_ = pressedOn_ != nullptr ? Drag::Press : Drag::None;
        }
        Finish(p, view);
    }
}

// Gives the corners as pressed and as pointed at, not sorted; both are left untouched when no box
// is being drawn.
bool ViewTools::boxing(Vec2& a, Vec2& b) const {
    if (drag_ != Drag::Box) return false;
    a = start_.pixel;
    b = lastPointer_;
    return true;
}

bool ViewTools::Nudge(int dx, int dy, bool fine, std::string& error) {
    const float step = fine ? kFineNudge : SceneEditor::kMoveStep;
    return editor_.MoveBy({static_cast<float>(dx) * step, static_cast<float>(dy) * step, 0.0f}, error);
}

// Adds the prefab to the scene at once, as a real edit, so that the piece is seen while it is
// carried. MovePlacement then shifts only the live object, and EndPlacement settles the document.
bool ViewTools::BeginPlacement(const std::string& prefab, const Vec2& pixel, const EditorView& view, bool noSnap,
                               std::string& error) {
    Cancel();
    Vec3 at = view.OnPlane(pixel, 0.0f);
    if (!noSnap) {
        at.x = std::round(at.x / SceneEditor::kMoveStep) * SceneEditor::kMoveStep;
        at.y = std::round(at.y / SceneEditor::kMoveStep) * SceneEditor::kMoveStep;
    }
    at.z = 0.0f;
    if (!editor_.Add(prefab, at, "", error)) return false;
    placing_ = true;
    placingPrefab_ = prefab;
    PointerInput p;
    p.pixel = pixel;
    // The new piece is the selection now, so this records its pose; Drag::None keeps the release
    // and handle logic out of it.
    StartDrag(Drag::None, Part::Both, p, view);
    // Overrides the pivot found by StartDrag: EndPlacement compares with exactly this point to see
    // whether the piece has moved.
    pivotStart_ = at;
    planeStart_ = at;
    placed_ = at;
    return true;
}

void ViewTools::MovePlacement(const Vec2& pixel, const EditorView& view, bool noSnap) {
    if (!placing_) return;
    PointerInput p;
    p.pixel = pixel;
    p.alt = noSnap;
    part_ = Part::Both;
    Vec3 now = view.OnPlane(pixel, 0.0f);
    planeStart_ = pivotStart_;
    Vec3 d = now - pivotStart_;
    if (!noSnap) {
        Vec3 target = pivotStart_ + d;
        target.x = std::round(target.x / SceneEditor::kMoveStep) * SceneEditor::kMoveStep;
        target.y = std::round(target.y / SceneEditor::kMoveStep) * SceneEditor::kMoveStep;
        d = target - pivotStart_;
    }
    d.z = 0.0f;
    for (const Start& s : starts_) s.object->transform().SetPosition(s.position + d);
    // Remembered because EndPlacement gets no pointer: the piece is dropped where it was last
    // shown.
    placed_ = pivotStart_ + d;
}

bool ViewTools::EndPlacement(bool drop, std::string& error) {
    if (!placing_) return true;
    placing_ = false;
    const Vec3 to = placed_;
    const Vec3 from = pivotStart_;
    Restore();
    starts_.clear();
    // Dropped where it came in: the edit made by BeginPlacement already says so and stands as the
    // one undo step.
    if (drop && to.x == from.x && to.y == from.y) return true;
    // Taken back; and a piece dropped somewhere else than it came in is
    // placed anew there, so its line reads as written where it stands.
    bool ok = editor_.Undo(error);
    // Otherwise a redo would bring back the piece at the place it was only carried from.
    editor_.history().DropRedo();
    // After a failed undo the first piece is still in the document, and adding again would make
    // two.
    if (!drop || !ok) return ok;
    return editor_.Add(placingPrefab_, to, "", error);
}

void ViewTools::Draw(DebugDraw& dd, const EditorView& view) const {
    // The selected pieces: the boxes of what draws in them, where they stand.
    dd.SetColor(kSelected);
    for (GameObject* o : editor_.selection()) {
        std::vector<MeshRenderer*> renderers;
        o->CollectInChildren(renderers, false);
        for (MeshRenderer* r : renderers) {
            const Mesh* mesh = r->DrawMesh();
            if (mesh == nullptr) continue;
            // The box is drawn in the mesh's own space, so it turns and scales with the object.
            dd.SetMatrix(r->transform().localToWorldMatrix());
            Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
            dd.DrawWireCube((lo + hi) * 0.5f, hi - lo);
        }
        // The sphere and the handles below are given in world coordinates.
        dd.SetMatrix(Mat4::Identity());
        if (renderers.empty()) {
            Vec3 c = o->transform().position();
            dd.DrawWireSphere(c, 0.3f);
        }
    }
    // Handles are laid out in pixels and carried to a fixed depth before the camera, so they keep
    // their size on the screen however far away the piece is.
    auto at = [&](const Vec2& px) { return view.AtDepth(px, kHandleDepth); };
    auto line = [&](const Vec2& a, const Vec2& b) { dd.DrawLine(at(a), at(b)); };
    if (drag_ == Drag::Box) {
        dd.SetColor(kBox);
        const Vec2 a = start_.pixel, b = lastPointer_;
        line(a, {b.x, a.y});
        line({b.x, a.y}, b);
        line(b, {a.x, b.y});
        line({a.x, b.y}, a);
    }
    Vec3 w;
    Vec2 p;
    if (placing_ || !Pivot(view, w, p)) return;
    const float L = kHandleLength * scale_, r = kPickRadius * scale_;
    auto square = [&](const Vec2& c, float half) {
        line({c.x - half, c.y - half}, {c.x + half, c.y - half});
        line({c.x + half, c.y - half}, {c.x + half, c.y + half});
        line({c.x + half, c.y + half}, {c.x - half, c.y + half});
        line({c.x - half, c.y + half}, {c.x - half, c.y - half});
    };
    switch (mode_) {
        case HandleMode::Move:
            dd.SetColor(kRed);
            line(p, {p.x + L, p.y});
            line({p.x + L, p.y}, {p.x + L - r * 1.4f, p.y + r * 0.8f});
            line({p.x + L, p.y}, {p.x + L - r * 1.4f, p.y - r * 0.8f});
            dd.SetColor(kGreen);
            line(p, {p.x, p.y + L});
            line({p.x, p.y + L}, {p.x - r * 0.8f, p.y + L - r * 1.4f});
            line({p.x, p.y + L}, {p.x + r * 0.8f, p.y + L - r * 1.4f});
            dd.SetColor(kCentre);
            square(p, r * 0.9f);
            break;
        case HandleMode::Scale:
            dd.SetColor(kRed);
            line(p, {p.x + L, p.y});
            square({p.x + L, p.y}, r * 0.8f);
            dd.SetColor(kGreen);
            line(p, {p.x, p.y + L});
            square({p.x, p.y + L}, r * 0.8f);
            dd.SetColor(kCentre);
            square(p, r);
            break;
        case HandleMode::Rotate: {
            dd.SetColor(kBlue);
            const int n = 48;
            // The last segment ends at a full turn, which closes the ring; its radius is the one
            // HitHandle tests.
            for (int i = 0; i < n; ++i) {
                float a0 = static_cast<float>(i) / n * 6.2831853f, a1 = static_cast<float>(i + 1) / n * 6.2831853f;
                line({p.x + std::cos(a0) * 0.8f * L, p.y + std::sin(a0) * 0.8f * L},
                     {p.x + std::cos(a1) * 0.8f * L, p.y + std::sin(a1) * 0.8f * L});
            }
            dd.SetColor(kCentre);
            square(p, r * 0.5f);
            break;
        }
    }
    dd.SetColor(Rgba::White());
}

}  // namespace wobble
