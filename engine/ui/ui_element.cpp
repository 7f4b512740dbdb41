/*
 * Turns anchors, pivot and size into a rectangle and a Transform position, and tests screen points
 * against the result. LayoutTree visits a parent before its children, because LayoutSelf reads the
 * parent's finished size. The first layout places an element from its authored values; later ones
 * shift it by as much as its anchor point moved. That anchor point, kept in anchorRef_, is also
 * what the anchored position is read from and written against.
 */
#include "engine/ui/ui_element.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/ui/overlay_scaler.h"

namespace wobble {

WOBBLE_COMPONENT(UiElement) {
    t.Field("anchorMin", &UiElement::anchorMin);
    t.Field("anchorMax", &UiElement::anchorMax);
    t.Field("anchoredPosition", &UiElement::anchoredPosition);
    t.Field("sizeDelta", &UiElement::sizeDelta);
    t.Field("pivot", &UiElement::pivot);
}

namespace {

// Looks at the direct parent only: below an object without a UiElement, an element counts as a top
// element and is laid out against the screen.
UiElement* ParentElement(const UiElement& e) {
    Transform* p = e.transform().parent();
    return p ? p->gameObject().GetComponent<UiElement>() : nullptr;
}

float Cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

Vec2 UiElement::ScreenSizeOf(const World& world) {
    const Platform* p = world.Get<Platform>();
    if (p != nullptr && p->screenWidth() > 0 && p->screenHeight() > 0) {
        return {static_cast<float>(p->screenWidth()), static_cast<float>(p->screenHeight())};
    }
    return {540.0f, 960.0f};
}

void UiElement::OnCreate() {
    // An ancestor's create step may already have laid this element out along with its whole
    // subtree.
    if (!laidOut_) LayoutTree(gameObject(), ScreenSizeOf(world()));
}

void UiElement::LayoutTree(GameObject& root, Vec2 screenSize) {
    if (root.IsDestroyRequested()) return;
    if (UiElement* e = root.GetComponent<UiElement>()) e->LayoutSelf(screenSize);
    const auto& kids = root.transform().children();
    for (std::size_t i = 0; i < kids.size(); ++i) LayoutTree(kids[i]->gameObject(), screenSize);
}

void UiElement::LayoutSelf(Vec2 screenSize) {
    UiElement* parent = ParentElement(*this);
    Transform& t = transform();
    // A top element with a scaler measures the screen in scaled pixels and
    // carries the scale down to everything below it.
    float scale = 1.0f;
    if (parent == nullptr) {
        if (const OverlayScaler* scaler = GetComponent<OverlayScaler>()) {
            scale = scaler->ScaleFor(screenSize);
            Vec3 s = t.localScale();
            t.SetLocalScale({scale, scale, s.z});
        }
    }
    Vec2 pMin = parent ? parent->rectMin() : Vec2{};
    // Dividing by the scale gives the screen in overlay pixels: 1080 x 2400 at scale 2 is 540 x
    // 1200, which the Transform's scale brings back to full size.
    Vec2 pSize = parent ? parent->size() : screenSize / scale;
    // The parent's rectangle is measured from its pivot. With a width of 200 and pivot 0.5, pMin.x
    // is -100, and an anchor of 0.25 lands at -50.
    Vec2 aMin{pMin.x + anchorMin.x * pSize.x, pMin.y + anchorMin.y * pSize.y};
    Vec2 aMax{pMin.x + anchorMax.x * pSize.x, pMin.y + anchorMax.y * pSize.y};
    Vec2 span = aMax - aMin;
    // With equal anchors the span is zero and sizeDelta is the whole size; across a span of 200, a
    // sizeDelta of -20 gives 180.
    size_ = span + sizeDelta;
    // For a top element the anchor point is kept in screen pixels.
    Vec2 ref = Vec2{aMin.x + span.x * pivot.x, aMin.y + span.y * pivot.y} * scale;
    Vec3 pos = parent ? t.localPosition() : t.position();
    if (!laidOut_) {
        pos.x = ref.x + anchoredPosition.x * scale;
        pos.y = ref.y + anchoredPosition.y * scale;
    } else {
        // Adds only the anchor's movement, which preserves what code did to the element: moved to
        // 290 with its anchor at 270, it goes to 320 when the anchor shifts to 300.
        pos.x += ref.x - anchorRef_.x;
        pos.y += ref.y - anchorRef_.y;
    }
    if (parent) {
        t.SetLocalPosition(pos);
    } else {
        t.SetPosition(pos);
    }
    anchorRef_ = ref;
    laidOut_ = true;
}

Vec2 UiElement::CurrentAnchoredPosition() const {
    // Must pick the same space as LayoutSelf, local under a parent element and world otherwise, or
    // anchorRef_ could not be subtracted.
    Vec3 p = ParentElement(*this) ? transform().localPosition() : transform().position();
    return {p.x - anchorRef_.x, p.y - anchorRef_.y};
}

void UiElement::SetAnchoredPosition(Vec2 offset) {
    bool local = ParentElement(*this) != nullptr;
    Vec3 p = local ? transform().localPosition() : transform().position();
    // The authored anchoredPosition stays as it was, so a layout after ResetLayout returns to the
    // authored place.
    p.x = anchorRef_.x + offset.x;
    p.y = anchorRef_.y + offset.y;
    if (local) {
        transform().SetLocalPosition(p);
    } else {
        transform().SetPosition(p);
    }
}

void UiElement::GetScreenCorners(Vec3 out[4]) const {
    Vec2 lo = rectMin();
    Vec2 hi = rectMax();
    const Transform& t = transform();
    // The corners run round the outline, so neighbours in the array share an edge;
    // ContainsScreenPoint depends on that.
    out[0] = t.TransformPoint({lo.x, lo.y, 0.0f});
    out[1] = t.TransformPoint({lo.x, hi.y, 0.0f});
    out[2] = t.TransformPoint({hi.x, hi.y, 0.0f});
    out[3] = t.TransformPoint({hi.x, lo.y, 0.0f});
}

bool UiElement::ContainsScreenPoint(Vec2 screen) const {
    // Tested against the projected corners rather than through an inverse
    // transform, so an element scaled to nothing simply contains nothing.
    Vec3 c[4];
    GetScreenCorners(c);
    Vec2 q[4] = {{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}};
    // The sum of two triangles' cross products is twice the signed area; close to zero there is no
    // inside to test.
    float area = Cross2(q[1] - q[0], q[2] - q[0]) + Cross2(q[2] - q[0], q[3] - q[0]);
    if (std::fabs(area) < 1e-6f) return false;
    bool anyPos = false;
    bool anyNeg = false;
    for (int i = 0; i < 4; ++i) {
        // The sign tells on which side of an edge the point lies. Inside, all four agree; a
        // mirrored element flips them all together, so either sign is accepted, and a zero, on the
        // edge line, rules nothing out.
        float s = Cross2(q[(i + 1) % 4] - q[i], screen - q[i]);
        if (s > 0.0f) anyPos = true;
        if (s < 0.0f) anyNeg = true;
    }
    return !(anyPos && anyNeg);
}

}  // namespace wobble
