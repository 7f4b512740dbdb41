#include "app/level_sheet/level_sheet.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/camera/camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/settings/storage.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/level/level_bounds.h"
#include "game/player/player_controller.h"
#include "game/render/ambiance_manager.h"
#include "game/testtools/route_bot.h"

namespace wobble {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The program seeds the shared random source with this; so do these runs.
constexpr std::uint64_t kProgramSeed = 0x5eed;

// The engine owns the platform; the pointer handed back through `platform` is only for driving
// input and is valid only while the returned engine lives. Returns null with `error` set when the
// level data is refused.
std::unique_ptr<Engine> MakeEngine(const std::string& dataDir, int width, int height, HeadlessPlatform*& platform,
                                   std::string& error) {
    auto p = std::make_unique<HeadlessPlatform>(width, height);
    platform = p.get();
    auto engine = std::make_unique<Engine>(std::move(p), dataDir);
    LoadError le;
    if (!engine->LoadData(le)) {
        error = le.ToString();
        return nullptr;
    }
    engine->AttachSettings(std::make_unique<SettingsStore>(std::make_unique<MemoryStorage>()));
    return engine;
}

// The course's extent: the level bounds across, and from a little below the
// lowest ground anyone walks on up to the highest piece of the level.
bool CourseBox(World& world, Vec3& lo, Vec3& hi) {
    LevelBounds* bounds = nullptr;
    // If a level has several bounds, the last one found is used.
    for (LevelBounds* b : world.FindComponents<LevelBounds>()) bounds = b;
    if (bounds == nullptr) return false;
    const Vec3 half = bounds->size * 0.5f;
    const Vec3 c = bounds->transform().TransformPoint(bounds->center);
    // With a centre at height 10 and a size of 20, the box starts at 10 - 10 + 2 = 2 and at first
    // reaches up to 8. The loop below can only raise that top. Without a physics world it stays as
    // it is.
    lo = {c.x - half.x, c.y - half.y + 2.0f, 0.0f};
    hi = {c.x + half.x, lo.y + 6.0f, 0.0f};
    PhysicsWorld* physics = world.Get<PhysicsWorld>();
    if (physics == nullptr) return true;
    for (int i = 0; i < physics->ColliderSlotCount(); ++i) {
        const PhysicsWorld::ShapeEntry& e = physics->Shape(i);
        // Slots are walked by index, and some may hold no live shape.
        if (!e.live) continue;
        if (e.bounds.max.x < lo.x || e.bounds.min.x > hi.x) continue;
        // The cap keeps one very tall collider from shrinking the whole picture. With lo.y at 2, a
        // top at 12 gives 12.8 and a top at 100 is cut to 42, giving 42.8.
        hi.y = std::fmax(hi.y, std::fmin(e.bounds.max.y, lo.y + 40.0f) + 0.8f);
    }
    return true;
}

GameObject* UiBox(World& world, const std::string& name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                  Vec2 position, Vec2 size) {
    GameObject* obj = world.CreateObject(name, parent);
    auto* e = obj->AddComponent<UiElement>();
    e->anchorMin = anchorMin;
    e->anchorMax = anchorMax;
    e->pivot = pivot;
    e->anchoredPosition = position;
    e->sizeDelta = size;
    return obj;
}

}  // namespace

bool ReadSceneNames(const std::string& dataDir, std::vector<std::string>& names, std::string& error) {
    SceneList list;
    LoadError le;
    if (!LoadSceneList(dataDir, list, le)) {
        error = le.ToString();
        return false;
    }
    // Cleared only after the list has loaded, so a failure leaves the caller's names as they were.
    // Names keep the order of the list, so position i names scene i.
    names.clear();
    for (const auto& s : list.scenes) names.push_back(s.name);
    return true;
}

RouteResult PlayRoute(const std::string& dataDir, int index, double maxSeconds) {
    RouteResult r;
    HeadlessPlatform* platform = nullptr;
    auto engine = MakeEngine(dataDir, 540, 960, platform, r.why);
    if (!engine) return r;
    engine->world().random().Seed(kProgramSeed);
    if (!engine->Boot(index, r.why)) return r;
    RouteBot bot(engine->world(), *platform);
    const int maxFrames = static_cast<int>(maxSeconds * 60.0);
    for (int f = 0; f < maxFrames && bot.levelsWon() == 0 && bot.levelsLost() == 0 && !bot.stuck(); ++f) {
        bot.Drive();
        engine->RunFrame(kFrame);
    }
    r.won = bot.levelsWon() == 1 && bot.levelsLost() == 0;
    r.stuck = bot.stuck();
    r.seconds = bot.lastPlaySeconds();
    if (PlayerController* p = PlayerController::instance.get()) r.health = p->health;
    if (r.stuck) {
        r.why = bot.stuckReason();
    } else if (bot.levelsLost() > 0) {
        r.why = "the route loses the level";
    } else if (!r.won) {
        r.why = "not over after " + std::to_string(static_cast<int>(maxSeconds)) + " s";
    }
    engine->Shutdown();
    return r;
}

bool DrawOverview(const std::string& dataDir, int index, const std::string& title, const std::string& detail,
                  int width, int height, ImageRgba8& out, LevelCensus& census, std::string& error) {
    // Two strips, one over the other: the first half of the course above, the
    // second below, so that a long level still reads at a small size.
    const int stripHeight = height / 2;
    HeadlessPlatform* platform = nullptr;
    auto engine = MakeEngine(dataDir, width, stripHeight, platform, error);
    if (!engine) return false;
    auto renderer = std::make_unique<GlRenderer>(GlRendererOptions{4, false});
    if (!renderer->Init(error)) return false;
    GlRenderer* gl = renderer.get();
    engine->SetRenderer(std::move(renderer));
    engine->world().random().Seed(kProgramSeed);
    if (!engine->Boot(index, error)) return false;
    // Two frames: every object has started and the physics knows the shapes.
    engine->RunFrame(kFrame);
    engine->RunFrame(kFrame);
    World& world = engine->world();
    census = TakeCensus(world);

    Vec3 lo, hi;
    if (!CourseBox(world, lo, hi)) {
        error = "the level has no LevelBounds to frame";
        return false;
    }
    // The screen overlay (counters, panels, prompts) is not part of the course.
    for (UiElement* e : world.FindComponents<UiElement>()) {
        Transform* parent = e->transform().parent();
        if (parent == nullptr || parent->gameObject().GetComponent<UiElement>() == nullptr) e->gameObject().SetActive(false);
    }
    // No distance fog from this far away.
    for (AmbianceManager* a : world.FindComponents<AmbianceManager>()) {
        a->linearFogStart = 1000.0f;
        a->ApplyParams();
    }

    // A long lens from straight in front; each strip frames half the course
    // across (a little of the other half overlaps) and its whole height.
    const float fov = 18.0f;
    const float aspect = static_cast<float>(width) / static_cast<float>(stripHeight);
    const float tanHalf = std::tan(fov * 0.5f * 3.14159265f / 180.0f);
    const float halfWidth = (hi.x - lo.x) * 0.25f + 1.0f;
    // The course sits on the bottom edge of its strip; the sky above holds the
    // caption, so a tall course is framed from far enough back to stay under it.
    constexpr float kCaptionHeight = 46.0f;
    const float underCaption = 1.0f - kCaptionHeight / static_cast<float>(stripHeight);
    const float distance = std::fmax(halfWidth / (tanHalf * aspect), (hi.y - lo.y) * 0.5f / (tanHalf * underCaption));
    const float viewHalf = distance * tanHalf;
    // A tall course on a small picture is framed from further back than the
    // game's own camera ever looks: its far plane must reach the course.
    for (Camera* c : world.FindComponents<Camera>()) c->farClip = std::fmax(c->farClip, distance + 100.0f);
    world.BeginBuild();
    GameObject* camObj = world.CreateObject("OverviewCamera");
    auto* cam = camObj->AddComponent<VirtualCamera>();
    cam->priority = 100000;
    cam->fieldOfView = fov;
    cam->blendTime = 0.0f;
    GameObject* band = UiBox(world, "Caption", nullptr, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kCaptionHeight});
    auto* backing = band->AddComponent<Image>();
    backing->color = {0.05f, 0.06f, 0.12f, 0.45f};
    backing->pressTarget = false;
    GameObject* t1 = UiBox(world, "Title", &band->transform(), {0, 0.5f}, {1, 1}, {0, 0.5f}, {10, 0}, {-20, 0});
    auto* title1 = t1->AddComponent<Text>();
    title1->text = title;
    title1->fontSize = 20.0f;
    title1->alignment = TextAlignment::Left;
    GameObject* t2 = UiBox(world, "Detail", &band->transform(), {0, 0}, {1, 0.5f}, {0, 0.5f}, {10, 0}, {-20, 0});
    auto* title2 = t2->AddComponent<Text>();
    title2->text = detail;
    title2->fontSize = 15.0f;
    title2->color = {0.85f, 0.9f, 1.0f, 1.0f};
    title2->alignment = TextAlignment::Left;
    world.EndBuild();

    out.width = width;
    out.height = stripHeight * 2;
    out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0);
    for (int half = 0; half < 2; ++half) {
        const float cx = half == 0 ? lo.x + halfWidth - 1.0f : hi.x - halfWidth + 1.0f;
        camObj->transform().SetPosition({cx, lo.y + viewHalf, -distance});
        band->SetActive(half == 0);
        for (int i = 0; i < 3; ++i) engine->RunFrame(kFrame);
        ImageRgba8 strip;
        if (!gl->ReadPixels(strip) || strip.width != width || strip.height != stripHeight) {
            error = "the picture could not be read back";
            return false;
        }
        // Rows run bottom to top: the first half goes in the upper rows.
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        const std::size_t at = half == 0 ? static_cast<std::size_t>(stripHeight) * row : 0;
        std::copy(strip.pixels.begin(), strip.pixels.end(), out.pixels.begin() + static_cast<std::ptrdiff_t>(at));
    }
    engine->Shutdown();
    return true;
}

// There is a gap around the outside as well as between cells. Ten cells of 300x200 in 4 columns
// with a gap of 8 need 3 rows: 4*300 + 5*8 = 1240 wide and 3*200 + 4*8 = 632 high. Fewer cells
// than columns narrow the sheet, and no cells give 0x0.
void SheetSize(int cells, int columns, int cellWidth, int cellHeight, int gap, int& width, int& height) {
    const int cols = std::max(1, std::min(columns, cells));
    const int rows = cells > 0 ? (cells + cols - 1) / cols : 0;
    width = cells > 0 ? cols * cellWidth + (cols + 1) * gap : 0;
    height = cells > 0 ? rows * cellHeight + (rows + 1) * gap : 0;
}

std::vector<SheetPart> SplitSheets(int levels, int columns, int maxRows, const std::string& out) {
    std::vector<SheetPart> parts;
    const int perSheet = std::max(1, columns) * std::max(1, maxRows);
    // The extension starts at the last dot after the last slash.
    const std::size_t slash = out.find_last_of("/\\");
    std::size_t dot = out.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = out.size();
    for (int first = 1; first <= levels; first += perSheet) {
        SheetPart p;
        p.first = first;
        p.count = std::min(perSheet, levels - first + 1);
        const int n = static_cast<int>(parts.size()) + 1;
        p.file = n == 1 ? out : out.substr(0, dot) + std::to_string(n) + out.substr(dot);
        parts.push_back(p);
    }
    return parts;
}

// Every cell gets the largest width and height found, so images of different sizes can be mixed.
// No images or no columns give an empty sheet.
ImageRgba8 ComposeGrid(const std::vector<ImageRgba8>& cells, int columns, int gap) {
    ImageRgba8 sheet;
    if (cells.empty() || columns <= 0) return sheet;
    int cw = 0, ch = 0;
    for (const ImageRgba8& c : cells) {
        cw = std::max(cw, c.width);
        ch = std::max(ch, c.height);
    }
    const int n = static_cast<int>(cells.size());
    // Must match the column count that SheetSize works out, or the cells would not fit the sheet.
    const int cols = std::min(columns, n);
    SheetSize(n, columns, cw, ch, gap, sheet.width, sheet.height);
    sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 4, 0);
    // Fills the sheet with an opaque background, which stays visible in the gaps and around
    // smaller images.
    for (std::size_t i = 0; i < sheet.pixels.size(); i += 4) {
        sheet.pixels[i] = 24;
        sheet.pixels[i + 1] = 26;
        sheet.pixels[i + 2] = 38;
        sheet.pixels[i + 3] = 255;
    }
    for (int k = 0; k < n; ++k) {
        const ImageRgba8& c = cells[static_cast<std::size_t>(k)];
        const int col = k % cols, row = k / cols;
        // Rows run bottom to top in the image; the first level goes top left.
        const int x0 = gap + col * (cw + gap);
        // Subtracting the image's own height aligns it with the top of its cell. On the 632 high
        // sheet with cells of 200, row 0 starts at 632 - 8 - 200 = 424 and row 2 at 632 - 424 -
        // 200 = 8.
        const int y0 = sheet.height - (gap + row * (ch + gap)) - c.height;
        for (int y = 0; y < c.height; ++y) {
            const std::uint8_t* src = &c.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) * 4];
            std::uint8_t* dst = &sheet.pixels[(static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(sheet.width) +
                                               static_cast<std::size_t>(x0)) * 4];
            std::copy(src, src + static_cast<std::size_t>(c.width) * 4, dst);
        }
    }
    return sheet;
}

}  // namespace wobble
