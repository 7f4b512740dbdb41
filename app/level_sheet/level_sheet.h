// LevelSheet: the level designer's overview of the whole game. For each level
// of the scene list it plays the route headless with the route bot (did it win,
// how long did it take), then draws the level offscreen through a camera that
// frames the whole course, with a caption of its number, name, clear time and
// pieces; the pictures go into grids of at most eight rows (`make levels`
// writes docs/levels.png, and docs/levels2.png for the levels after the first
// twenty-four).
// Drawing needs a current GL context (EglOffscreen).
//
//   RouteResult r = PlayRoute(data, 7);
//   ImageRgba8 shot; DrawOverview(data, 7, Caption(...), 400, 170, shot, census, err);
//   ImageRgba8 sheet = ComposeGrid(cells, 4, 6);
#pragma once

#include <string>
#include <vector>

#include "engine/render/image_io.h"
#include "game/testtools/level_census.h"

namespace wobble {

// The sheet that `make levels` writes: columns, the size of each level's
// picture and the gap between them, in pixels.
constexpr int kSheetColumns = 3;
constexpr int kSheetCellWidth = 640;
constexpr int kSheetCellHeight = 300;
constexpr int kSheetGap = 6;
// At most this many rows to a sheet, so a sheet stays readable on a page;
// the levels after them go on the next sheet.
constexpr int kSheetMaxRows = 8;
// The size of a sheet of `cells` pictures of cellWidth x cellHeight.
void SheetSize(int cells, int columns, int cellWidth, int cellHeight, int gap, int& width, int& height);

// One sheet: `count` levels from level `first` (1-based), written to `file`.
struct SheetPart {
    int first = 1;
    int count = 0;
    std::string file;
};
// The sheets that `levels` pictures fill, `columns` to a row and at most
// `maxRows` rows to a sheet. The first keeps the name `out`; the next ones
// add 2, 3, ... before its extension (docs/levels2.png).
std::vector<SheetPart> SplitSheets(int levels, int columns, int maxRows, const std::string& out);

struct RouteResult {
    bool won = false;
    bool stuck = false;
    double seconds = 0.0;  // from the level's start to its end
    int health = 0;
    std::string why;       // what went wrong, when it did not win
};

// Plays scene `index` of the data folder along its route, headless, for at
// most `maxSeconds` of game time.
RouteResult PlayRoute(const std::string& dataDir, int index, double maxSeconds = 150.0);

// The level's name from the scene list and the number of scenes; false with
// the loader's message when the data cannot be read.
bool ReadSceneNames(const std::string& dataDir, std::vector<std::string>& names, std::string& error);

// Draws scene `index` from a camera that frames its whole course, without the
// screen overlay, with `title` and `detail` in a band along the bottom.
bool DrawOverview(const std::string& dataDir, int index, const std::string& title, const std::string& detail,
                  int width, int height, ImageRgba8& out, LevelCensus& census, std::string& error);

// The pictures in rows of `columns`, `gap` pixels apart, on a dark backing.
ImageRgba8 ComposeGrid(const std::vector<ImageRgba8>& cells, int columns, int gap);

}  // namespace wobble
