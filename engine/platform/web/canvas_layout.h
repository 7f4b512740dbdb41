// Where the game's canvas sits on the page and how many pixels it has: the
// whole (safe) area of a portrait screen, or a centred portrait strip of a
// landscape one, with CSS pixels times the device pixel ratio capped at 2 (a
// phone's fill rate, not its panel, sets the cost of a frame). Pure
// arithmetic, so the browser platform and the tests share it.
#pragma once

namespace wobble {

struct CanvasLayout {
    double cssWidth = 0.0;   // the canvas's size on the page, CSS pixels
    double cssHeight = 0.0;
    int pixelWidth = 1;      // its drawing buffer, pixels
    int pixelHeight = 1;
    bool letterboxed = false;  // the area is wider than the game's portrait shape
};

// The widest shape the game fills (width / height); past it the game is shown
// letterboxed at kLetterboxAspect.
constexpr double kMaxFillAspect = 0.75;
constexpr double kLetterboxAspect = 9.0 / 16.0;
constexpr double kMaxPixelRatio = 2.0;

// areaWidth / areaHeight: the space the page gives the game, CSS pixels.
// An area with a size that is not finite or not positive is taken as one CSS
// pixel square; a ratio that is not finite or not positive counts as 1.
CanvasLayout LayOutCanvas(double areaWidth, double areaHeight, double devicePixelRatio);

}  // namespace wobble
