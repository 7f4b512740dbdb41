/*
 * Runs the level editor over the game's engine, in an SDL window or offscreen. Create builds the
 * parts in the order they depend on each other: platform and GL context, engine, renderer, level
 * data, settings, session, view tools, panels. Frame then passes input to the editor or the game,
 * runs one engine frame with the time the session grants, and lays the panels over it. Impl holds
 * the state these share and takes it down in reverse. Without GL, Create fails and the drawing
 * calls are compiled down to stubs.
 */
#include "app/editor_app.h"

#include <cstdio>

#include "app/scene_file.h"
#include "engine/core/world.h"
#include "engine/editor/editor_session.h"
#include "engine/editor/editor_view.h"
#include "engine/editor/view_tools.h"
#include "engine/math/random.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/image_io.h"
#include "engine/runtime/engine.h"
#include "engine/settings/file_storage.h"
#include "engine/settings/storage.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"
#include "game/testtools/level_checks.h"
#include "game/testtools/level_route_overlay.h"

#if defined(WOBBLE_HAS_GL)
#include "engine/render/gl/egl_offscreen.h"
#include "engine/render/gl/gl_renderer.h"
#endif
#if defined(WOBBLE_HAS_DISPLAY)
#include "engine/platform/sdl/sdl_platform.h"
#endif

namespace wobble {

namespace {

// What the editor offers for some fields: the ranges level designers work in
// and the headings that group the ambiance.
FieldHint HintFor(const std::string& path) {
    // A path that matches none of the tests below goes back with the hint as constructed. The
    // tests are independent, so a field could gain both a range and a heading.
    FieldHint h;
    auto range = [&](float lo, float hi) {
        h.ranged = true;
        h.min = lo;
        h.max = hi;
    };
    // The length is compared first: with a path shorter than the tail the subtraction would wrap
    // around, and compare would throw for a start beyond the end.
    auto ends = [&](const char* tail) {
        std::string t(tail);
        return path.size() >= t.size() && path.compare(path.size() - t.size(), t.size(), t) == 0;
    };
    // rfind at position 0 is a test for the prefix. The leading slash in "/dragCoeff" demands the
    // whole field name, so "angularDragCoeff" does not match it and has a test of its own.
    if (path.rfind("PlayerController/", 0) == 0 && (ends("/dragCoeff") || ends("/regular/angularDragCoeff"))) range(0, 1);
    if (path == "AmbianceManager/horizonLength") range(0.01f, 1);
    if (path == "AmbianceManager/horizonShift") range(-1, 1);
    if (path == "AmbianceManager/linearFogBlend" || path == "AmbianceManager/verticalFogBlend") range(0.1f, 15);
    if (path == "AmbianceManager/horizonColor") h.heading = "Skybox";
    if (path == "AmbianceManager/fogColor") h.heading = "Fog";
    if (path == "TarvoMaterialOverrider/defaultOutlineAlpha") range(0, 1);
    return h;
}

// No GameManager counts as still playing, the same as a level that has not ended;
// isLevelSuccessful is read once hasEnded says the result stands.
PlayOutcome Outcome() {
    GameManager* gm = GameManager::instance.get();
    if (gm == nullptr || !gm->hasEnded()) return PlayOutcome::Playing;
    return gm->isLevelSuccessful ? PlayOutcome::Won : PlayOutcome::Lost;
}

}  // namespace

#if defined(WOBBLE_HAS_GL)
// What the engine draws with: the GL renderer, or nothing while the editor's
// demo runs frames no picture is taken of.
class SwitchedRenderer : public Renderer {
public:
    // Keeps a reference and owns nothing, so the renderer behind it must outlive the engine that
    // owns this switch. Impl sees to that by holding the GlRenderer itself.
    explicit SwitchedRenderer(Renderer& r) : r_(r) {}
    void Render(World& world) override {
        if (on) r_.Render(world);
    }
    bool on = true;

private:
    Renderer& r_;
};
#endif

// The raw pointers own nothing: gl points into glOwned, switched belongs to the engine, and window
// or headless is the platform handed to the engine. After a successful Create exactly one of
// window and headless is set, and the code below tells a window from an offscreen run by that.
struct EditorApp::Impl {
#if defined(WOBBLE_HAS_GL)
    EglOffscreen egl;  // outlives the engine: its renderer needs the context to the end
    std::unique_ptr<GlRenderer> glOwned;
    GlRenderer* gl = nullptr;
    SwitchedRenderer* switched = nullptr;
#endif
    std::unique_ptr<Engine> engine;
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<ViewTools> tools;
#if defined(WOBBLE_HAS_DISPLAY)
    SdlPlatform* window = nullptr;
#endif
    HeadlessPlatform* headless = nullptr;
    EditorView view;
    PanelInput hand;
    // True between a Press sent to the headless platform and its Release, so that Frame can tell a
    // new press from a held one.
    bool fingerDown = false;
    double now = 0.0;
    // Screen pixels for one window point; stays 1 offscreen, where the two are the same.
    float scale = 1.0f;

    // The tools were built on the session's editor and the session on the engine, so they go
    // first. The engine is null when Create failed early. glOwned and egl are destroyed after this
    // body, in that order, so the context outlasts the renderer.
    ~Impl() {
        tools.reset();
        session.reset();
        if (engine) engine->Shutdown();
        engine.reset();
    }
};

EditorApp::EditorApp() : impl_(std::make_unique<Impl>()) {}
// Defaulted here and not in the header, because deleting impl_ needs the complete Impl.
EditorApp::~EditorApp() = default;

// Null with the reason in error on failure; whatever was built by then is released by the local
// app and Impl's destructor.
std::unique_ptr<EditorApp> EditorApp::Create(const EditorAppOptions& options, std::string& error) {
#if !defined(WOBBLE_HAS_GL)
    (void)options;
    error = "this build cannot draw (no OpenGL/EGL when it was configured)";
    return nullptr;
#else
#if !defined(WOBBLE_HAS_DISPLAY)
    if (!options.offscreen) {
        error = "this build has no window (SDL2 was not found); use --screenshot for the editor's view";
        return nullptr;
    }
#endif
    // The constructor is private, which make_unique could not reach.
    std::unique_ptr<EditorApp> app(new EditorApp());
    Impl& I = *app->impl_;
    std::unique_ptr<Platform> platformOwned;
#if defined(WOBBLE_HAS_DISPLAY)
    if (!options.offscreen) {
        SdlWindowOptions wo;
        wo.width = kWidth;
        wo.height = kHeight;
        wo.fullscreen = options.fullscreen;
        wo.title = "Wobble editor";
        auto sdl = SdlPlatform::Create(wo, error);
        if (!sdl) return nullptr;
        I.window = sdl.get();
        I.window->SetFrameRateCap(options.fps > 0 ? options.fps : 60);
        // Escape stops a play or lets go of a drag; closing the window quits.
        I.window->SetEscapeQuits(false);
        platformOwned = std::move(sdl);
    }
#endif
    if (options.offscreen) {
        // The context has to exist before GlRenderer::Init further down, which is why it is made
        // along with the platform.
        if (!I.egl.Create(error)) {
            error = "no offscreen drawing: " + error;
            return nullptr;
        }
        auto h = std::make_unique<HeadlessPlatform>(kWidth, kHeight);
        I.headless = h.get();
        platformOwned = std::move(h);
    }
    I.engine = std::make_unique<Engine>(std::move(platformOwned), options.dataDir);
    Engine& engine = *I.engine;
    GlRendererOptions ro;
    ro.msaaSamples = 4;
    ro.presentToWindow = !options.offscreen;
    I.glOwned = std::make_unique<GlRenderer>(ro);
    if (!I.glOwned->Init(error)) {
        error = "the renderer cannot start: " + error;
        return nullptr;
    }
    // The engine takes ownership of the switch while gl still reaches the renderer directly, for
    // the view pose, the line width and reading pixels back, whether drawing is on or off.
    I.gl = I.glOwned.get();
    auto switched = std::make_unique<SwitchedRenderer>(*I.gl);
    I.switched = switched.get();
    engine.SetRenderer(std::move(switched));

    LoadError loadError;
    if (!engine.LoadData(loadError)) {
        error = "level data refused: " + loadError.ToString();
        return nullptr;
    }
    int index = options.level;
    std::string newText;
    if (!options.sceneFile.empty()) {
        index = OpenSceneFileToEdit(engine, options.dataDir, options.sceneFile, newText, error);
        if (index < 0) return nullptr;
    }
    // With 5 scenes in the list, 0 to 4 pass, and -1 or 5 is refused.
    if (index < 0 || index >= engine.sceneList().count()) {
        error = "--level " + std::to_string(index) + " is outside the scene list (0 to " +
                std::to_string(engine.sceneList().count() - 1) + ")";
        return nullptr;
    }
    // A designer's session never touches the player's progress: settings
    // live in memory unless --data-dir names a folder for them.
    std::unique_ptr<Storage> storage;
    if (options.settingsDir.empty()) {
        storage = std::make_unique<MemoryStorage>();
    } else {
        storage = std::make_unique<FileStorage>(options.settingsDir + "/settings.json");
    }
    engine.AttachSettings(std::make_unique<SettingsStore>(std::move(storage), [](const std::string&) {}));
    engine.world().random().Seed(EditorSession::kPlaySeed);

    I.session = std::make_unique<EditorSession>(engine, options.dataDir);
    EditorSession& session = *I.session;
    World& world = engine.world();
    // The session learns about the game's own classes through the callbacks set from here on.
    // Those that capture world or editor hold references, which stay good because the session is
    // destroyed before the engine.
    session.SetVelocityDrawer([](const Component& c) { return dynamic_cast<const PlayerController*>(&c) != nullptr; });
    session.SetRouteOverlay([&world](DebugDraw& dd) { route_overlay::Draw(world, dd); });
    session.SetOutcome(Outcome);
    session.SetPlayerFinder([](const GameObject& o) { return o.GetComponent<PlayerController>() != nullptr; });
    SceneEditor& editor = session.editor();
    session.SetLevelChecks([&editor](World& w) {
        std::vector<LevelIssue> out;
        for (const LevelFinding& f : CheckLevel(w, [&editor](GameObject& o) { return editor.WrittenObject(&o); })) {
            out.push_back({f.message, Ref<GameObject>(f.object)});
        }
        return out;
    });
    if (!session.Open(index, error, newText.empty() ? nullptr : &newText)) {
        error = "scene " + std::to_string(index) + " could not be loaded: " + error;
        return nullptr;
    }
    I.tools = std::make_unique<ViewTools>(editor, world);
    ViewTools* tools = I.tools.get();
    Impl* impl = &I;
    // Captures the Impl pointer, not app: the Impl stays at the same address when the unique_ptr
    // is returned. The tools draw with the view that Frame stores before it runs the engine.
    session.SetToolOverlay([impl, tools](DebugDraw& dd) {
        if (impl->session->mode() == EditorMode::Editing) tools->Draw(dd, impl->view);
    });

#if defined(WOBBLE_HAS_IMGUI)
    app->panels_ = {new EditorPanels(), [](EditorPanels* p) { delete p; }};
    EditorPanels& panels = *app->panels_;
    panels.SetHints(HintFor);
    std::string why;
#if defined(WOBBLE_HAS_DISPLAY)
    if (I.window != nullptr) {
        app->havePanels_ = panels.Init(I.window->nativeWindow(), I.window->nativeGlContext(), why);
        I.window->SetEventHook([&panels](const void* e) { panels.ProcessEvent(e); });
    }
#endif
    if (options.offscreen) app->havePanels_ = panels.Init(nullptr, nullptr, why);
    // Missing panels are reported but do not fail Create; callers ask hasPanels.
    if (!app->havePanels_) std::fprintf(stderr, "wobble --editor: no panels: %s\n", why.c_str());
#endif
    return app;
#endif
}

EditorSession& EditorApp::session() { return *impl_->session; }

// Switches off the drawing of the world alone; frames, the session and the panels' own Frame go
// on.
void EditorApp::SetDrawing(bool on) {
#if defined(WOBBLE_HAS_GL)
    impl_->switched->on = on;
#else
    (void)on;
#endif
}

float EditorApp::WallDelta() {
#if defined(WOBBLE_HAS_DISPLAY)
    if (impl_->window != nullptr) return impl_->window->TakeFrameDelta();
#endif
    return 1.0f / 60.0f;
}
ViewTools& EditorApp::tools() { return *impl_->tools; }
Engine& EditorApp::engine() { return *impl_->engine; }

// The hand is kept as well as fed to the panels, since Frame turns its left button into the game's
// finger. It stays in force until the next call.
void EditorApp::SetHand(const PanelInput& hand) {
    impl_->hand = hand;
    if (panels_) panels_->FeedInput(hand);
}

bool EditorApp::running() {
#if defined(WOBBLE_HAS_DISPLAY)
    Impl& I = *impl_;
    if (I.window != nullptr && I.window->quitRequested()) {
        // Closes at once when nothing is unsaved, when there are no panels to ask with, or when
        // the user has already agreed. Otherwise the request is withdrawn and the panels put the
        // question; the answer comes in a later frame and is picked up by the test below.
        if (!I.session->editor().dirty() || !havePanels_ || panels_->quitConfirmed()) return false;
        I.window->CancelQuit();
        panels_->AskToQuit();
    }
    if (havePanels_ && panels_->quitConfirmed()) return false;
#endif
    return true;
}

void EditorApp::Frame(float wallSeconds) {
#if defined(WOBBLE_HAS_GL)
    Impl& I = *impl_;
    EditorSession& session = *I.session;
    Engine& engine = *I.engine;
    I.now += static_cast<double>(wallSeconds);
    session.PollFiles(I.now);
    // Read once, after the files were polled, so that input, camera and overlay agree for the
    // whole frame even if the mode changes during it.
    const bool editing = session.mode() == EditorMode::Editing;
    int width = engine.platform().screenWidth(), height = engine.platform().screenHeight();
#if defined(WOBBLE_HAS_DISPLAY)
    if (I.window != nullptr) {
        // While a level is edited the mouse and keys are the editor's; in
        // play they are the game's unless a panel has them.
        I.window->SetPointerBlocked(editing || (havePanels_ && panels_->wantsMouse()));
        I.window->SetKeyboardBlocked(editing || (havePanels_ && panels_->wantsKeyboard()));
        // A 2560 pixel wide screen in a window of 1280 points gives 2. A width of 0 falls back to
        // 1 instead of dividing by it.
        I.scale = I.window->windowWidth() > 0 ? static_cast<float>(width) / static_cast<float>(I.window->windowWidth()) : 1.0f;
        // Keeps debug lines equally thick relative to the picture: 2 pixels at a height of 800, 4
        // at 1600.
        I.gl->SetDebugLineWidth(2.0f * static_cast<float>(height) / static_cast<float>(kHeight));
        I.gl->SetPresentSize(width, height);
    }
#endif
    // The hand's y runs down from the top and the finger's runs up from the bottom: at height 800
    // and scale 1, a mouse y of 420 becomes 380.
    if (I.headless != nullptr) {
        // The hand's left button is the game's finger, as a window's mouse:
        // pressed over the view (not a panel) while playing, followed until let go.
        const Vec2 at{I.hand.mouse.x * I.scale, static_cast<float>(height) - I.hand.mouse.y * I.scale};
        // A press that began over the view goes on when the pointer crosses a panel, but one
        // cannot begin there. Going back to editing makes this false, so a held finger is let go.
        const bool down = !editing && I.hand.buttons[0] && (I.fingerDown || !(havePanels_ && panels_->wantsMouse()));
        if (down && !I.fingerDown) I.headless->Press(0, at);
        if (down && I.fingerDown) I.headless->Move(0, at);
        if (!down && I.fingerDown) I.headless->Release(0);
        I.fingerDown = down;
    }
    const FreeCamera& cam = session.freeCamera();
    if (cam.active()) {
        GlRenderer::ViewPose pose{cam.position(), cam.rotation(), cam.fieldOfView()};
        I.gl->SetViewOverride(&pose);
    } else {
        I.gl->SetViewOverride(nullptr);
    }
    I.gl->SetOverlayPass(!editing);
    // Must come before RunFrame, as the tool overlay reads this view while the frame is drawn.
    I.view = EditorView::Of(engine, cam);
    // The game advances by what the session returns, not by the wall time itself; the panels below
    // get the wall time.
    engine.RunFrame(session.NextFrameDelta(wallSeconds));
    session.AfterFrame();
#if defined(WOBBLE_HAS_IMGUI)
    if (havePanels_) {
        panels_->Frame(session, *I.tools, engine, width, height, I.scale, wallSeconds);
#if defined(WOBBLE_HAS_DISPLAY)
        // In a window the panels are drawn now, over the finished frame and before Present.
        // Offscreen that waits for Screenshot, so frames without a picture skip the work.
        if (I.window != nullptr) panels_->Render();
#endif
    }
#endif
#if defined(WOBBLE_HAS_DISPLAY)
    if (I.window != nullptr) I.window->Present();
#endif
#else
    (void)wallSeconds;
#endif
}

bool EditorApp::Screenshot(const std::string& file, std::string& error) {
#if defined(WOBBLE_HAS_GL)
    Impl& I = *impl_;
#if defined(WOBBLE_HAS_IMGUI)
    if (havePanels_) {
        // The panels are drawn into the finished frame before it is read back, or the picture
        // would lack them. Drawing must have been on for the last frame, or the world in the
        // picture is not the current one.
        I.gl->BindFinishedFrame();
        panels_->Render();
    }
#endif
    ImageRgba8 shot;
    // A failed read skips the writing; both failures give the same message.
    if (!I.gl->ReadPixels(shot) || !WritePngFile(file, shot)) {
        error = "the screenshot could not be written to " + file;
        return false;
    }
    return true;
#else
    (void)file;
    error = "this build cannot draw";
    return false;
#endif
}

}  // namespace wobble
