// The editor's program side: opens the window (or the offscreen context for
// --screenshot), builds the engine in editor mode, opens the scene of --level
// or --scene, and runs frames: panels, hot reload, the editor's clock and
// free camera around the game's own frame.
#include "app/editor_mode.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/default_folders.h"
#include "app/scene_file.h"
#include "engine/core/file_read.h"
#include "engine/editor/edit_script.h"
#include "engine/editor/editor_session.h"
#include "engine/editor/scene_editor.h"
#include "engine/math/random.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/asset_paths.h"
#include "engine/render/image_io.h"
#include "engine/runtime/engine.h"
#include "engine/settings/file_storage.h"
#include "engine/settings/storage.h"
#include "game/player/player_controller.h"
#include "game/testtools/level_route_overlay.h"

#if defined(WOBBLE_HAS_GL)
#include "engine/render/gl/egl_offscreen.h"
#include "engine/render/gl/gl_renderer.h"
#endif
#if defined(WOBBLE_HAS_DISPLAY)
#include "engine/platform/sdl/sdl_platform.h"
#endif
#if defined(WOBBLE_HAS_IMGUI)
#include "engine/editor/imgui/editor_panels.h"
#endif

namespace wobble {

namespace {

// The editor's window and offscreen view: room for the panels beside a portrait game.
constexpr int kEditorWidth = 1280;
constexpr int kEditorHeight = 800;

int Fail(const std::string& message) {
    std::fprintf(stderr, "wobble --editor: %s\n", message.c_str());
    return 2;
}

#if defined(WOBBLE_HAS_IMGUI)
// What the editor offers for some fields: the ranges level designers work in
// and the headings that group the ambiance.
FieldHint HintFor(const std::string& path) {
    FieldHint h;
    auto range = [&](float lo, float hi) {
        h.ranged = true;
        h.min = lo;
        h.max = hi;
    };
    auto ends = [&](const char* tail) {
        std::string t(tail);
        return path.size() >= t.size() && path.compare(path.size() - t.size(), t.size(), t) == 0;
    };
    if (path.rfind("PlayerController/", 0) == 0 && (ends("/dragCoeff") || ends("/regular/angularDragCoeff"))) range(0, 1);
    if (path == "AmbianceManager/horizonLength") range(0.01f, 1);
    if (path == "AmbianceManager/horizonShift") range(-1, 1);
    if (path == "AmbianceManager/linearFogBlend" || path == "AmbianceManager/verticalFogBlend") range(0.1f, 15);
    if (path == "AmbianceManager/horizonColor") h.heading = "Skybox";
    if (path == "AmbianceManager/fogColor") h.heading = "Fog";
    if (path == "TarvoMaterialOverrider/defaultOutlineAlpha") range(0, 1);
    return h;
}
#endif

}  // namespace

int RunEditor(const Options& options) {
#if !defined(WOBBLE_HAS_GL)
    (void)options;
    return Fail("this build cannot draw (no OpenGL/EGL when it was configured)");
#else
    const bool offscreen = !options.screenshotFile.empty();
#if !defined(WOBBLE_HAS_DISPLAY)
    if (!offscreen) return Fail("this build has no window (SDL2 was not found); use --screenshot for the editor's view");
#endif
    SetAssetRoot(WOBBLE_DEFAULT_ASSET_DIR);
    std::string dataDir = options.dataFolder.empty() ? std::string(WOBBLE_DEFAULT_DATA_DIR) : options.dataFolder;
    std::string error;

    EglOffscreen egl;  // outlives the engine: its renderer needs the context to the end
    std::unique_ptr<Platform> platformOwned;
#if defined(WOBBLE_HAS_DISPLAY)
    SdlPlatform* window = nullptr;
    if (!offscreen) {
        SdlWindowOptions wo;
        wo.width = kEditorWidth;
        wo.height = kEditorHeight;
        wo.fullscreen = options.fullscreen;
        wo.title = "Wobble editor";
        auto sdl = SdlPlatform::Create(wo, error);
        if (!sdl) return Fail(error);
        window = sdl.get();
        window->SetFrameRateCap(options.fps > 0 ? options.fps : 60);
        platformOwned = std::move(sdl);
    }
#endif
    if (offscreen) {
        if (!egl.Create(error)) return Fail("no offscreen drawing: " + error);
        platformOwned = std::make_unique<HeadlessPlatform>(kEditorWidth, kEditorHeight);
    }
    auto engine = std::make_unique<Engine>(std::move(platformOwned), dataDir);
    GlRendererOptions ro;
    ro.msaaSamples = 4;
    ro.presentToWindow = !offscreen;
    auto renderer = std::make_unique<GlRenderer>(ro);
    if (!renderer->Init(error)) return Fail("the renderer cannot start: " + error);
    GlRenderer* gl = renderer.get();
    engine->SetRenderer(std::move(renderer));

    LoadError loadError;
    if (!engine->LoadData(loadError)) return Fail("level data refused: " + loadError.ToString());
    int index = options.level >= 0 ? options.level : 1;
    if (!options.sceneFile.empty()) {
        index = OpenSceneFile(*engine, dataDir, options.sceneFile, error);
        if (index < 0) return Fail(error);
    }
    if (index >= engine->sceneList().count()) {
        return Fail("--level " + std::to_string(index) + " is outside the scene list (0 to " +
                    std::to_string(engine->sceneList().count() - 1) + ")");
    }
    // A designer's session never touches the player's progress: settings
    // live in memory unless --data-dir names a folder for them.
    std::unique_ptr<Storage> storage;
    if (options.settingsDir.empty()) {
        storage = std::make_unique<MemoryStorage>();
    } else {
        storage = std::make_unique<FileStorage>(options.settingsDir + "/settings.json");
    }
    engine->AttachSettings(std::make_unique<SettingsStore>(std::move(storage), [](const std::string&) {}));
    Random::Shared().Seed(0x5eed);

    EditorSession session(*engine, dataDir);
    session.SetVelocityDrawer([](const Component& c) { return dynamic_cast<const PlayerController*>(&c) != nullptr; });
    World& world = engine->world();
    session.SetRouteOverlay([&world](DebugDraw& dd) { route_overlay::Draw(world, dd); });
    if (!session.Open(index, error)) return Fail("scene " + std::to_string(index) + " could not be loaded: " + error);

#if defined(WOBBLE_HAS_IMGUI)
    EditorPanels panels;
    panels.SetHints(HintFor);
    bool havePanels = false;
#if defined(WOBBLE_HAS_DISPLAY)
    if (window != nullptr) {
        havePanels = panels.Init(window->nativeWindow(), window->nativeGlContext(), error);
        window->SetEventHook([&panels](const void* e) { panels.ProcessEvent(e); });
    }
#endif
    if (offscreen) havePanels = panels.Init(nullptr, nullptr, error);
    if (!havePanels) std::fprintf(stderr, "wobble --editor: no panels: %s\n", error.c_str());
#endif

    auto viewOverride = [&] {
        const FreeCamera& cam = session.freeCamera();
        if (!cam.active()) {
            gl->SetViewOverride(nullptr);
            return;
        }
        GlRenderer::ViewPose pose{cam.position(), cam.rotation(), cam.fieldOfView()};
        gl->SetViewOverride(&pose);
    };

    int frames = 0;
#if defined(WOBBLE_HAS_DISPLAY)
    if (window != nullptr) {
        double now = 0.0;
        while (!window->quitRequested() && (options.frames < 0 || frames < options.frames)) {
            float wall = window->TakeFrameDelta();
            now += static_cast<double>(wall);
            session.PollFiles(now);
#if defined(WOBBLE_HAS_IMGUI)
            window->SetPointerBlocked(havePanels && panels.wantsMouse());
            window->SetKeyboardBlocked(havePanels && panels.wantsKeyboard());
#endif
            viewOverride();
            gl->SetDebugLineWidth(2.0f * static_cast<float>(window->screenHeight()) / static_cast<float>(kEditorHeight));
            gl->SetPresentSize(window->screenWidth(), window->screenHeight());
            engine->RunFrame(session.NextFrameDelta(wall));
#if defined(WOBBLE_HAS_IMGUI)
            if (havePanels) {
                float scale = window->windowWidth() > 0
                                  ? static_cast<float>(window->screenWidth()) / static_cast<float>(window->windowWidth())
                                  : 1.0f;
                panels.Frame(session, *engine, window->screenWidth(), window->screenHeight(), scale, wall);
                panels.Render();
            }
#endif
            window->Present();
            ++frames;
        }
    }
#endif
    if (offscreen) {
        // The editor's view after a second of play (or --frames), panels included.
        const int total = options.frames >= 0 ? options.frames : 60;
        const float dt = 1.0f / 60.0f;
        for (; frames < total; ++frames) {
            viewOverride();
            engine->RunFrame(session.NextFrameDelta(dt));
        }
#if defined(WOBBLE_HAS_IMGUI)
        if (havePanels) {
            gl->BindFinishedFrame();
            // Panels settle over a few frames (window sizes are measured first).
            for (int i = 0; i < 3; ++i) panels.Frame(session, *engine, kEditorWidth, kEditorHeight, 1.0f, dt);
            panels.Render();
        }
#endif
        ImageRgba8 shot;
        if (!gl->ReadPixels(shot) || !WritePngFile(options.screenshotFile, shot)) {
            return Fail("the screenshot could not be written to " + options.screenshotFile);
        }
    }
    engine->Shutdown();
    std::printf("wobble --editor: %s after %d frames%s\n", session.sceneFile().c_str(), frames,
                session.hasError() ? (" (last error: " + session.lastError().ToString() + ")").c_str() : "");
    return 0;
#endif
}

}  // namespace wobble

namespace wobble {

int RunEditScriptFile(const Options& options) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "wobble --edit: %s\n", message.c_str());
        return 2;
    };
    std::string script, why;
    if (!ReadFileAtMost(options.editScript, 1u << 20, script, why)) return fail(options.editScript + " " + why);
    SetAssetRoot(WOBBLE_DEFAULT_ASSET_DIR);
    std::string dataDir = options.dataFolder.empty() ? std::string(WOBBLE_DEFAULT_DATA_DIR) : options.dataFolder;
    auto engine = std::make_unique<Engine>(std::make_unique<HeadlessPlatform>(), dataDir);
    LoadError loadError;
    if (!engine->LoadData(loadError)) return fail("level data refused: " + loadError.ToString());
    std::string error, newText;
    int index = options.level;
    if (!options.sceneFile.empty()) {
        index = OpenSceneFileToEdit(*engine, dataDir, options.sceneFile, newText, error);
        if (index < 0) return fail(error);
    } else if (index >= engine->sceneList().count()) {
        return fail("--level " + std::to_string(index) + " is outside the scene list");
    }
    // Edits never touch the player's progress.
    engine->AttachSettings(std::make_unique<SettingsStore>(std::make_unique<MemoryStorage>(), [](const std::string&) {}));
    SceneEditor editor(*engine, dataDir);
    if (!editor.Open(index, error, newText.empty() ? nullptr : &newText)) return fail(error);
    EditScriptRun run;
    if (!RunEditScript(editor, script, options.editScript, error, &run)) return fail(error);
    std::printf("wobble --edit: %s: %d commands, %d saves%s\n", editor.file().c_str(), run.commands, run.saves,
                editor.dirty() ? "; the last edits are not saved" : "");
    return 0;
}

}  // namespace wobble
