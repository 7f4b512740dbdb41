#include "engine/platform/web/canvas_layout.h"

#include <algorithm>
#include <cmath>

namespace wobble {

namespace {

double Positive(double v, double fallback) { return std::isfinite(v) && v > 0.0 ? v : fallback; }

int Pixels(double css, double ratio) {
    // A phone screen is at most a few thousand pixels across; the cap keeps a
    // silly value from asking the GPU for a buffer it cannot make.
    return static_cast<int>(std::clamp(std::lround(css * ratio), 1L, 8192L));
}

}  // namespace

CanvasLayout LayOutCanvas(double areaWidth, double areaHeight, double devicePixelRatio) {
    CanvasLayout out;
    const double ratio = std::min(Positive(devicePixelRatio, 1.0), kMaxPixelRatio);
    // An area not laid out yet (or reported as nonsense) is one pixel, until
    // the next resize says better.
    const bool known = Positive(areaWidth, 0.0) > 0.0 && Positive(areaHeight, 0.0) > 0.0;
    const double w = known ? areaWidth : 1.0;
    const double h = known ? areaHeight : 1.0;
    out.cssWidth = w;
    out.cssHeight = h;
    if (known && w > h * kMaxFillAspect) {
        out.letterboxed = true;
        out.cssWidth = std::min(w, h * kLetterboxAspect);
    }
    out.pixelWidth = Pixels(out.cssWidth, ratio);
    out.pixelHeight = Pixels(out.cssHeight, ratio);
    return out;
}

}  // namespace wobble
