// wobble_levels: writes the level sheet (docs/levels.png by `make levels`):
// every level of the scene list played by the route bot and drawn from a
// camera that frames its whole course, in one grid, each with its number,
// name, clear time and pieces. Prints the same as a table.
//
//   wobble_levels [--data DIR] [--out FILE] [--columns N] [--cell WIDTHxHEIGHT]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/default_folders.h"
#include "app/level_sheet/level_sheet.h"
#include "engine/core/asset_paths.h"
#include "engine/render/gl/egl_offscreen.h"

namespace {

int Usage(const char* why) {
    std::fprintf(stderr, "wobble_levels: %s\nusage: wobble_levels [--data DIR] [--out FILE] [--columns N] [--cell WxH]\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace wobble;
    std::string data = WOBBLE_DEFAULT_DATA_DIR;
    std::string outFile = "docs/levels.png";
    int columns = kSheetColumns, cellW = kSheetCellWidth, cellH = kSheetCellHeight;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--data" && (v = value())) {
            data = v;
        } else if (a == "--out" && (v = value())) {
            outFile = v;
        } else if (a == "--columns" && (v = value())) {
            columns = std::atoi(v);
            if (columns < 1 || columns > 12) return Usage("--columns expects 1 to 12");
        } else if (a == "--cell" && (v = value())) {
            if (std::sscanf(v, "%dx%d", &cellW, &cellH) != 2 || cellW < 64 || cellH < 48 || cellW > 2000 || cellH > 2000) {
                return Usage("--cell expects WIDTHxHEIGHT, 64x48 to 2000x2000");
            }
        } else {
            return Usage(("unknown or incomplete option \"" + a + "\"").c_str());
        }
    }
    SetAssetRoot(WOBBLE_DEFAULT_ASSET_DIR);
    std::vector<std::string> names;
    std::string error;
    if (!ReadSceneNames(data, names, error)) return Usage(("level data refused: " + error).c_str());
    EglOffscreen egl;
    if (!egl.Create(error)) return Usage(("no offscreen drawing: " + error).c_str());

    std::vector<ImageRgba8> cells;
    bool allWon = true;
    std::printf("%-5s %-22s %-8s %-6s %s\n", "level", "name", "clear", "health", "pieces");
    for (int i = 1; i < static_cast<int>(names.size()); ++i) {
        RouteResult r = PlayRoute(data, i);
        allWon = allWon && r.won;
        char time[32];
        std::snprintf(time, sizeof time, r.won ? "%.1f s" : "not won", r.seconds);
        std::string title = std::to_string(i) + "   " + names[static_cast<std::size_t>(i)] + "   " + time;
        ImageRgba8 shot;
        LevelCensus census;
        std::string detail;
        if (!DrawOverview(data, i, title, "", cellW, cellH, shot, census, error)) {
            return Usage(("level " + std::to_string(i) + " could not be drawn: " + error).c_str());
        }
        // The pieces are known once the level is loaded: draw it again with them.
        detail = census.Describe();
        if (!DrawOverview(data, i, title, detail, cellW, cellH, shot, census, error)) {
            return Usage(("level " + std::to_string(i) + " could not be drawn: " + error).c_str());
        }
        cells.push_back(std::move(shot));
        std::printf("%-5d %-22s %-8s %-6d %s%s\n", i, names[static_cast<std::size_t>(i)].c_str(), time, r.health,
                    detail.c_str(), r.won ? "" : ("   (" + r.why + ")").c_str());
    }
    ImageRgba8 sheet = ComposeGrid(cells, columns, kSheetGap);
    if (!WritePngFile(outFile, sheet)) return Usage(("cannot write " + outFile).c_str());
    std::printf("wrote %s: %d levels, %d x %d pixels\n", outFile.c_str(), static_cast<int>(cells.size()), sheet.width, sheet.height);
    return allWon ? 0 : 1;
}
