// The web page's program: the game on the browser platform. It reads the
// page's query (?level=N, ?autoplay, ?resolution=F, ?replay=URL&frames=N),
// checks the level data packed with the page, opens the player's settings in
// the browser's storage, boots the entry scene (or the level) and hands the
// frame loop to the browser. The page sees how the game stands through
// wobble_state() (JSON), which the browser tests and the page's own script read.
#include <emscripten.h>
#include <emscripten/heap.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/game_start.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/finger_script.h"
#include "engine/platform/web/browser_storage.h"
#include "engine/platform/web/web_audio.h"
#include "engine/platform/web/web_local_storage.h"
#include "engine/platform/web/web_platform.h"
#include "engine/platform/web/web_tab_lock.h"
#include "engine/core/asset_paths.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/world_state.h"
#include "engine/softbody/softbody_simd_path.h"
#include "engine/ui/panel_group.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"
#include "game/ui/canvas_manager.h"
#include "game/testtools/route_bot.h"

namespace {

using namespace wobble;

// Where the page's packed files sit in emscripten's file system.
constexpr const char* kDataDir = "/data";
constexpr const char* kAssetDir = "/assets";
constexpr const char* kSettingsKey = "wobble/settings.json";
constexpr const char* kGoldKey = "t_Gold_count";
constexpr int kMsaaSamples = 4;
// Frames whose CPU time the state reports (a rolling window).
constexpr int kTimedFrames = 60;

EM_JS(void, wobble_report_error, (const char* message), {
    var text = UTF8ToString(message);
    if (Module["wobbleError"]) Module["wobbleError"](text);
    console.error("wobble: " + text);
});

EM_JS(void, wobble_report_first_frame, (), {
    if (Module["wobbleFirstFrame"]) Module["wobbleFirstFrame"]();
});

EM_JS(char*, wobble_page_query, (), {
    var q = (typeof location !== "undefined" && location.search) ? location.search : "";
    var n = lengthBytesUTF8(q) + 1;
    var p = _malloc(n);
    stringToUTF8(q, p, n);
    return p;
});

// The finger script the page fetched for ?replay (null without one).
EM_JS(char*, wobble_replay_text, (), {
    var text = Module["wobbleReplay"];
    if (typeof text !== "string") return 0;
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});

EM_JS(void, wobble_console, (int severity, const char* message), {
    var text = UTF8ToString(message);
    if (severity >= 2) {
        console.error(text);
    } else if (severity == 1) {
        console.warn(text);
    } else {
        console.log(text);
    }
});

// The engine's renderer on the page: draws through the GL renderer while
// there is one (not while the context is lost) and while drawing is wanted
// (a frame the bot's catch-up skips is not drawn), and times each draw.
class PageRenderer : public Renderer {
public:
    void Render(World& world) override {
        drewLast = false;
        if (!gl || !drawing) return;
        const double start = emscripten_get_now();
        gl->Render(world);
        lastMs = emscripten_get_now() - start;
        drewLast = true;
    }
    std::unique_ptr<GlRenderer> gl;
    bool drawing = true;
    bool drewLast = false;
    double lastMs = 0.0;
};

// The median of the last kTimedFrames values: a steady frame's time, which a
// frame that builds a shader or loads a scene does not pull up.
struct RollingMedian {
    void Add(double v) {
        values[next] = v;
        next = (next + 1) % kTimedFrames;
        count = std::min(count + 1, kTimedFrames);
    }
    double Median() const {
        if (count == 0) return 0.0;
        double sorted[kTimedFrames];
        std::copy(values, values + count, sorted);
        std::nth_element(sorted, sorted + count / 2, sorted + count);
        return sorted[count / 2];
    }
    double values[kTimedFrames] = {};
    int next = 0;
    int count = 0;
};

struct WebGame {
    std::unique_ptr<Engine> engine;
    WebPlatform* platform = nullptr;
    PageRenderer* renderer = nullptr;  // owned by the engine
    WebAudioOutput* audio = nullptr;   // owned by the engine's audio; null when the page is silent
    std::unique_ptr<RouteBot> bot;
    double botClock = 0.0;  // seconds of wall time the bot's game has to catch up with
    // ?replay: a finger script played in fixed 1/60 s frames, as a headless
    // run plays it, up to replayFrames frames; then the game stands still and
    // the state tells the world's hash, to compare with the desktop's.
    std::unique_ptr<FingerScript> replay;
    long long replayFrames = 0;
    double replayMs = 0.0;  // the page's time spent in the replay's frames
    std::string replayHash;
    long long frames = 0;
    long long drawn = 0;
    WebTabLock* tabLock = nullptr;  // owned by the settings' storage
    double firstFrameMs = -1.0;
    RollingMedian frameMs;  // time of a drawn frame: the game's and issuing its drawing (ms)
    RollingMedian drawMs;   // of which issuing the drawing
    std::string state;    // the last wobble_state() text, kept alive for the page to read
};

WebGame* gGame = nullptr;

// The query's keys as the desktop program's options, so both check them alike;
// keys the game does not know are left alone (pages get tracking keys added).
std::vector<std::string> QueryAsOptions(const std::string& query) {
    std::vector<std::string> args;
    std::size_t i = query.empty() || query[0] != '?' ? 0 : 1;
    while (i < query.size()) {
        std::size_t end = query.find('&', i);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(i, end - i);
        std::size_t eq = pair.find('=');
        std::string key = pair.substr(0, eq);
        if (key == "autoplay") {
            args.push_back("--autoplay");
        } else if (key == "level" || key == "frames") {
            args.push_back("--" + key);
            args.push_back(eq == std::string::npos ? std::string() : pair.substr(eq + 1));
        }
        i = end + 1;
    }
    return args;
}

bool StartRenderer(WebGame& g, std::string& error) {
    GlRendererOptions ro;
    ro.msaaSamples = kMsaaSamples;
    ro.presentToWindow = true;
    auto r = std::make_unique<GlRenderer>(ro);
    if (!r->Init(error)) return false;
    g.renderer->gl = std::move(r);
    return true;
}

void OnPageEvent(WebPlatform::PageEvent e) {
    WebGame& g = *gGame;
    switch (e) {
        case WebPlatform::PageEvent::Hidden:
            // The page may never come back: keep the progress now.
            g.engine->settings().Flush();
            if (g.audio != nullptr) g.audio->SetPageVisible(false);
            break;
        case WebPlatform::PageEvent::Shown:
            if (g.audio != nullptr) g.audio->SetPageVisible(true);
            break;
        case WebPlatform::PageEvent::ContextLost:
            // Every GL object is gone with the context; the level plays on
            // once drawing is back.
            g.renderer->gl.reset();
            break;
        case WebPlatform::PageEvent::ContextRestored: {
            std::string error;
            if (!StartRenderer(g, error)) wobble_report_error(("drawing could not start again: " + error).c_str());
            break;
        }
    }
}

void RunGameFrame(WebGame& g, float seconds, bool draw) {
    if (g.bot) g.bot->Drive();
    g.renderer->drawing = draw;
    const double start = emscripten_get_now();
    g.engine->RunFrame(seconds);
    const double end = emscripten_get_now();
    ++g.frames;
    if (!g.renderer->drewLast) return;
    ++g.drawn;
    g.frameMs.Add(end - start);
    g.drawMs.Add(g.renderer->lastMs);
    if (g.firstFrameMs < 0.0) {
        g.firstFrameMs = end;
        wobble_report_first_frame();
    }
}

// A replay runs as a headless run does, as fast as the page can (a few
// dozen frames an animation frame, the last drawn), and stops at its end.
void ReplayFrames(WebGame& g) {
    constexpr int kFramesPerDraw = 30;
    const double start = emscripten_get_now();
    for (int i = 0; i < kFramesPerDraw && g.frames < g.replayFrames; ++i) {
        g.replay->Apply(g.frames, *g.platform);
        RunGameFrame(g, 1.0f / 60.0f, i + 1 == kFramesPerDraw || g.frames + 1 == g.replayFrames);
    }
    g.replayMs += emscripten_get_now() - start;
    if (g.frames >= g.replayFrames && g.replayHash.empty()) {
        g.engine->settings().Flush();  // as a headless run ends
        g.replayHash = WorldStateHashText(WorldStateHash(*g.engine));
    }
}

void Frame(float seconds) {
    WebGame& g = *gGame;
    // A lost context shows nothing: the level waits for it rather than play on unseen.
    if (g.platform->contextLost()) return;
    if (g.replay) {
        ReplayFrames(g);
        return;
    }
    if (!g.bot) {
        RunGameFrame(g, seconds, true);
        return;
    }
    // The bot plays in fixed 1/60 s frames, as it does headless, as many as
    // the wall clock has room for (a slow device plays slower than real time,
    // never in longer steps); only the last of them is drawn.
    constexpr double kStep = 1.0 / 60.0;
    constexpr int kMostFramesPerDraw = 8;
    g.botClock = std::min(g.botClock + seconds, kStep * kMostFramesPerDraw);
    int n = std::max(1, static_cast<int>(g.botClock / kStep));
    g.botClock = std::max(0.0, g.botClock - n * kStep);
    for (int i = 0; i < n; ++i) RunGameFrame(g, static_cast<float>(kStep), i == n - 1);
}

// The level's panel that shows (menu, game, success or fail), or "".
const char* ShownPanel() {
    static const char* const kNames[CanvasManager::kPanelCount] = {"menu", "game", "success", "fail"};
    CanvasManager* cm = CanvasManager::instance.get();
    if (cm == nullptr) return "";
    for (int i = 0; i < CanvasManager::kPanelCount; ++i) {
        PanelGroup* p = cm->panel(static_cast<CanvasManager::PanelType>(i));
        if (p != nullptr && p->gameObject().activeInHierarchy() && PanelGroup::EffectiveAlpha(p->gameObject()) > 0.5f) {
            return kNames[i];
        }
    }
    return "";
}

// ?resolution=F: the drawing resolution held at F of the full size (0.1 to
// 1); 0 when the query does not hold it (the page steps it as frames allow).
bool QueryResolution(const std::string& query, double& out, std::string& error) {
    out = 0.0;
    const std::string key = "resolution=";
    std::size_t at = query.find(key);
    while (at != std::string::npos && at > 0 && query[at - 1] != '?' && query[at - 1] != '&') at = query.find(key, at + 1);
    if (at == std::string::npos) return true;
    const std::string value = query.substr(at + key.size(), query.find('&', at) - (at + key.size()));
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (value.empty() || end != value.c_str() + value.size() || !(v >= 0.1 && v <= 1.0)) {
        error = "resolution=" + value + " is not a fraction from 0.1 to 1";
        return false;
    }
    out = v;
    return true;
}

int Fail(const std::string& message) {
    wobble_report_error(message.c_str());
    return 1;
}

}  // namespace

extern "C" {

// How the game stands, as JSON: the scene, the level's state and panel, the
// player's position (world units), progress, frames and their times (ms).
EMSCRIPTEN_KEEPALIVE const char* wobble_state() {
    if (gGame == nullptr || !gGame->engine) return "{}";
    WebGame& g = *gGame;
    World& world = g.engine->world();
    nlohmann::json s;
    const int index = world.activeSceneIndex();
    const auto& scenes = g.engine->sceneList().scenes;
    s["scene"] = index;
    s["sceneName"] = index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[static_cast<std::size_t>(index)].name : "";
    s["level"] = LevelState();
    s["panel"] = ShownPanel();
    if (PlayerController* pc = PlayerController::instance.get()) {
        Vec3 p = pc->transform().position();
        s["player"] = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
        // Where it shows, in the screen's pixels (y up).
        if (Camera* cam = Camera::Main(world)) {
            Vec3 sp = cam->WorldToScreenPoint(p, g.platform->screenWidth(), g.platform->screenHeight());
            s["playerOnScreen"] = {{"x", sp.x}, {"y", sp.y}};
        }
    } else {
        s["player"] = nullptr;
    }
    SettingsStore& store = g.engine->settings();
    s["gold"] = store.GetInt(kGoldKey, 0);
    s["stageReached"] = store.GetInt(GameManager::lastPlayedStageKey, 0);
    s["settingsWrites"] = store.writeCount();
    s["settingsDirty"] = store.dirty();
    // Whether this tab owns the progress, and why its progress is not being
    // saved when it is not.
    s["progressTab"] = g.tabLock != nullptr ? WebTabLock::Name(g.tabLock->state()) : "owner";
    s["settingsFailing"] = store.saveFailing() || store.memoryOnly();
    if (store.saveFailing() || store.memoryOnly()) s["settingsProblem"] = store.saveFailure();
    s["frames"] = g.frames;
    s["drawn"] = g.drawn;
    s["paused"] = g.platform->paused();
    s["contextLost"] = g.platform->contextLost();
    s["screen"] = {{"width", g.platform->screenWidth()}, {"height", g.platform->screenHeight()}};
    s["letterboxed"] = g.platform->layout().letterboxed;
    s["resolution"] = g.platform->drawScale();
    s["solver"] = SoftBodySimdName(CurrentSoftBodySimd());
    s["fingers"] = g.platform->fingers().size();
    s["firstFrameMs"] = g.firstFrameMs;
    s["frameMs"] = g.frameMs.Median();
    s["drawMs"] = g.drawMs.Median();
    s["heapBytes"] = emscripten_get_heap_size();  // the page's memory: it only grows
    AudioMixer& mixer = g.engine->audio().mixer();
    s["audio"] = {{"state", g.audio != nullptr ? g.audio->state() : "none"},
                  {"renderedFrames", g.audio != nullptr ? g.audio->renderedFrames() : 0.0},
                  {"sampleRate", mixer.sampleRate()},
                  {"voices", mixer.activeVoices()},
                  {"peak", mixer.lastPeak()}};
    if (g.bot) s["bot"] = {{"won", g.bot->levelsWon()}, {"lost", g.bot->levelsLost()}, {"stuck", g.bot->stuck()}};
    if (g.replay) {
        s["replay"] = {{"frames", g.replayFrames}, {"done", !g.replayHash.empty()}, {"hash", g.replayHash},
                       {"ms", g.replayMs}};
    }
    g.state = s.dump();
    return g.state.c_str();
}

}  // extern "C"

int main() {
    SetLogSink([](LogSeverity severity, const std::string& message) {
        wobble_console(severity == LogSeverity::Error ? 2 : severity == LogSeverity::Warning ? 1 : 0, message.c_str());
    });
    char* rawQuery = wobble_page_query();
    std::string query = rawQuery != nullptr ? rawQuery : "";
    std::free(rawQuery);
    Options options;
    std::string error;
    if (!ParseOptions(QueryAsOptions(query), options, error)) return Fail("the page's address is not understood: " + error);

    // A replay must play what a headless run of the same size plays: its
    // screen never changes size under it.
    char* rawReplay = wobble_replay_text();
    std::unique_ptr<FingerScript> replay;
    if (rawReplay != nullptr) {
        replay = std::make_unique<FingerScript>();
        const bool parsed = replay->Parse(rawReplay, "the page's replay", error);
        std::free(rawReplay);
        if (!parsed) return Fail("replay refused: " + error);
    }
    WebPlatformOptions platformOptions;
    if (!QueryResolution(query, platformOptions.fixedScale, error)) return Fail("the page's address is not understood: " + error);
    if (replay && platformOptions.fixedScale <= 0.0) platformOptions.fixedScale = 1.0;
    auto platform = WebPlatform::Create(platformOptions, error);
    if (!platform) return Fail(error);
    static WebGame game;
    gGame = &game;
    game.platform = platform.get();
    SetAssetRoot(kAssetDir);
    game.engine = std::make_unique<Engine>(std::move(platform), kDataDir);
    auto renderer = std::make_unique<PageRenderer>();
    game.renderer = renderer.get();
    game.engine->SetRenderer(std::move(renderer));
    // Sound is a nicety: a browser without Web Audio plays silent.
    auto audio = std::make_unique<WebAudioOutput>();
    game.audio = audio.get();
    std::string audioError;
    if (!game.engine->audio().SetOutput(std::move(audio), audioError)) {
        game.audio = nullptr;
        EngineLog(LogSeverity::Warning, "playing without sound: " + audioError);
    }
    if (!StartRenderer(game, error)) return Fail("the renderer cannot start: " + error);
    // Tabs of the page share the storage: one of them owns the progress.
    auto openStorage = [](std::string&) -> std::unique_ptr<Storage> {
        auto lock = std::make_unique<WebTabLock>(kSettingsKey);
        gGame->tabLock = lock.get();
        return std::make_unique<BrowserStorage>(std::make_unique<LocalStorageBackend>(), kSettingsKey, std::move(lock));
    };
    if (!LoadGameData(*game.engine, options.level, error) || !BootGame(*game.engine, options.level, openStorage, error)) {
        return Fail(error);
    }
    if (options.autoplay && replay) return Fail("autoplay and replay both drive the fingers; choose one");
    if (options.autoplay) game.bot = std::make_unique<RouteBot>(game.engine->world(), *game.platform);
    if (replay) {
        // As a headless run: a second past the last event unless told.
        game.replayFrames = options.frames >= 0 ? options.frames : std::max<long long>(600, replay->lastFrame() + 61);
        game.replay = std::move(replay);
    }

    game.platform->SetPageListener(OnPageEvent);
    game.platform->StartFrames(Frame);
}
