/*
 * Walks the object tree from each top object down and appends quads to one list, parents before
 * children, so a later quad lies over an earlier one. The opacity gathered from panel groups
 * travels down as a plain argument, and the image and label steps fold it into their colour. Both
 * steps work in the element's own pixels and turn them into screen corners through a shared affine
 * frame, which carries rotation and scale. The quad list is cleared at the start of each build, so
 * its contents last only until the next one.
 */
#include "engine/ui/overlay_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/overlay_scaler.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"

namespace wobble {

namespace {

// The element's rectangle as an affine frame: a point (u, v) in 0..1 maps to origin + ax * u + ay * v.
struct Frame {
    // ax and ay are the full bottom and left edges in screen pixels, not unit vectors, so rotation
    // and scale are already in them.
    Vec2 origin, ax, ay;
    Vec2 size;  // the rectangle's own size in pixels

    Vec2 At(float u, float v) const { return origin + ax * u + ay * v; }
    // A sub-rectangle given in the element's own pixels from its bottom left.
    void Corners(Vec2 lo, Vec2 hi, Vec2 out[4]) const {
        // A rectangle with no width or height maps to fraction 0 instead of dividing by zero.
        float u0 = size.x > 0 ? lo.x / size.x : 0, u1 = size.x > 0 ? hi.x / size.x : 0;
        float v0 = size.y > 0 ? lo.y / size.y : 0, v1 = size.y > 0 ? hi.y / size.y : 0;
        out[0] = At(u0, v0);
        out[1] = At(u0, v1);
        out[2] = At(u1, v1);
        out[3] = At(u1, v0);
    }
    // Screen pixels per element pixel (the transform's scale).
    float Scale() const {
        // Geometric mean of the two axis scales: a 100 x 100 element drawn 200 wide and 50 high
        // gives sqrt(2 * 0.5) = 1.
        float sx = size.x > 0 ? ax.Magnitude() / size.x : 1.0f;
        float sy = size.y > 0 ? ay.Magnitude() / size.y : 1.0f;
        return std::sqrt(std::fabs(sx * sy));
    }
};

Frame FrameOf(const UiElement& e) {
    Vec3 c[4];
    e.GetScreenCorners(c);
    Frame f;
    f.origin = {c[0].x, c[0].y};
    // Corners arrive as bottom left, top left, top right, bottom right, so 3 ends the bottom edge
    // and 1 ends the left edge.
    f.ax = Vec2{c[3].x, c[3].y} - f.origin;
    f.ay = Vec2{c[1].x, c[1].y} - f.origin;
    f.size = e.size();
    return f;
}

// Covers the groups on this object alone; Visit multiplies in the ancestors' share. A disabled
// group counts as fully opaque.
float GroupAlpha(const GameObject& o) {
    float a = 1.0f;
    for (const auto& c : o.components()) {
        if (auto* g = dynamic_cast<const PanelGroup*>(c.get()); g != nullptr && g->enabled) a *= mathf::Clamp01(g->alpha);
    }
    return a;
}

// The dimming looks for a Button on the drawn object itself, so a label on a child object keeps
// its own colour.
Rgba Tinted(Rgba c, float alpha, const GameObject& o) {
    if (const Button* b = o.GetComponent<Button>(); b != nullptr && !b->interactable) {
        c = {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a * 0.6f};
    }
    c.a *= alpha;
    return c;
}

}  // namespace

void OverlayBuilder::Build(World& world) {
    quads_.clear();
    // The same order that presses follow (OverlayScaler's sort order).
    for (GameObject* r : order_.Of(world)) Visit(*r, 1.0f);
}

void OverlayBuilder::Visit(GameObject& o, float alpha) {
    if (!o.activeInHierarchy()) return;
    alpha *= GroupAlpha(o);
    // Group alphas are clamped to 1, so nothing further down could become visible again and the
    // whole subtree can be skipped.
    if (alpha <= 0.001f) return;
    // An object without a UiElement draws nothing, yet its children are still visited. AddImage
    // and AddText rely on this check when they dereference the element.
    if (o.GetComponent<UiElement>() != nullptr) {
        for (const auto& c : o.components()) {
            if (!c->enabled) continue;
            if (auto* img = dynamic_cast<const Image*>(c.get())) AddImage(*img, alpha);
            else if (auto* txt = dynamic_cast<const Text*>(c.get())) AddText(*txt, alpha);
        }
    }
    for (Transform* child : o.transform().children()) Visit(child->gameObject(), alpha);
}

void OverlayBuilder::AddImage(const Image& image, float alpha) {
    const UiElement* e = image.GetComponent<UiElement>();
    Rgba color = Tinted(image.color, alpha, image.gameObject());
    if (color.a <= 0.001f) return;
    Frame f = FrameOf(*e);
    const Texture* tex = image.sprite.empty() ? Texture::White() : Texture::Find(image.sprite.name);
    // A picture that cannot be found is drawn as a plain rectangle in the image's colour.
    if (tex == nullptr) tex = Texture::White();
    Vec2 lo{0, 0}, hi = f.size;

    // Shrinks and centres the drawn area: a 200 x 100 picture in a 100 x 100 box gets h = 50, so y
    // runs from 25 to 75.
    if (image.preserveAspect && !image.sprite.empty() && tex->width() > 0 && tex->height() > 0 && f.size.y > 0) {
        float pictureAspect = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
        float boxAspect = f.size.x / f.size.y;
        if (pictureAspect > boxAspect) {
            float h = f.size.x / pictureAspect;
            lo.y = (f.size.y - h) * 0.5f;
            hi.y = lo.y + h;
        } else {
            float w = f.size.y * pictureAspect;
            lo.x = (f.size.x - w) * 0.5f;
            hi.x = lo.x + w;
        }
    }

    auto push = [&](Vec2 a, Vec2 b, Vec2 uva, Vec2 uvb) {
        if (b.x - a.x <= 0.0f || b.y - a.y <= 0.0f) return;
        OverlayQuad q;
        f.Corners(a, b, q.corners);
        q.uvMin = uva;
        q.uvMax = uvb;
        q.texture = tex;
        q.color = color;
        quads_.push_back(q);
    };

    // Box and texture range are cut by the same fraction, so the picture is cropped, not squeezed:
    // 0.25 of a 200 wide box draws 50 pixels with u up to 0.25. This branch returns first, so a
    // filled picture is never nine-sliced.
    if (image.fillMethod != FillMethod::None) {
        float t = mathf::Clamp01(image.fillAmount);
        if (t <= 0.0f) return;
        Vec2 b = hi;
        Vec2 uvb{1, 1};
        if (image.fillMethod == FillMethod::Horizontal) {
            b.x = lo.x + (hi.x - lo.x) * t;
            uvb.x = t;
        } else {
            b.y = lo.y + (hi.y - lo.y) * t;
            uvb.y = t;
        }
        push(lo, b, {0, 0}, uvb);
        return;
    }

    if (!image.sprite.empty() && tex->HasBorder()) {
        // Nine slices: corners keep their pixel size, edges and middle stretch.
        const float* br = tex->border();  // left, bottom, right, top in picture pixels
        float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
        float w = hi.x - lo.x, h = hi.y - lo.y;
        float l = br[0], bo = br[1], r = br[2], to = br[3];
        // Shrink the borders together when the box is smaller than they are.
        float sx = (l + r) > w ? w / (l + r) : 1.0f;
        // With top and bottom borders of 30 in a box 40 high, the factor is 40 / 60 and each
        // border takes 20, leaving no middle row.
        float sy = (bo + to) > h ? h / (bo + to) : 1.0f;
        float xs[4] = {lo.x, lo.x + l * sx, hi.x - r * sx, hi.x};
        float ys[4] = {lo.y, lo.y + bo * sy, hi.y - to * sy, hi.y};
        // Texture cuts use the unshrunk borders, so a shrunk corner still shows its whole picture
        // part.
        float us[4] = {0, l / tw, 1 - r / tw, 1};
        float vs[4] = {0, bo / th, 1 - to / th, 1};
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) push({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
        }
        return;
    }
    push(lo, hi, {0, 0}, {1, 1});
}

void OverlayBuilder::AddText(const Text& text, float alpha) {
    Font* font = Font::Default();
    if (font == nullptr || text.text.empty()) return;
    const UiElement* e = text.GetComponent<UiElement>();
    Rgba color = Tinted(text.color, alpha, text.gameObject());
    if (color.a <= 0.001f) return;
    Frame f = FrameOf(*e);
    glyphs_.clear();
    TextAlign align = text.alignment == TextAlignment::Left ? TextAlign::Left
                      : text.alignment == TextAlignment::Right ? TextAlign::Right
                                                               : TextAlign::Center;
    font->Layout(text.text, text.fontSize, f.size, align, glyphs_);
    // Screen pixels per atlas pixel: font size 36 over a baked line height of 72, in an element
    // scaled by 2, gives 1. The floor of 1 prevents a division by zero.
    float atlasPixelsToScreen = text.fontSize / std::fmax(font->bakedLineHeight(), 1.0f) * f.Scale();
    for (const GlyphQuad& g : glyphs_) {
        OverlayQuad q;
        f.Corners(g.min, g.max, q.corners);
        q.uvMin = g.uvMin;
        q.uvMax = g.uvMax;
        if (g.sprite >= 0) {
            // An inline sprite with no matching or named entry is left out while the other glyphs
            // are still drawn.
            if (g.sprite >= static_cast<int>(text.sprites.size()) || text.sprites[static_cast<std::size_t>(g.sprite)].empty()) continue;
            q.texture = Texture::Find(text.sprites[static_cast<std::size_t>(g.sprite)].name);
            if (q.texture == nullptr) continue;
            // White keeps the picture's own colours; only the label's opacity carries over.
            q.color = {1, 1, 1, color.a};
            q.mode = OverlayMode::Picture;
        } else {
            q.texture = font->atlas();
            q.color = color;
            q.mode = OverlayMode::Text;
            q.scale = atlasPixelsToScreen;
        }
        quads_.push_back(q);
    }
}

}  // namespace wobble
