// The editor's program side: `wobble --editor` runs the editor (app/editor_app.h)
// in its window until it is closed, or with --screenshot offscreen for a
// picture of its view; `wobble --edit` runs the editor's commands of a script.
#include "app/editor_mode.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/default_folders.h"
#include "app/editor_app.h"
#include "app/scene_file.h"
#include "engine/core/file_read.h"
#include "engine/editor/edit_script.h"
#include "engine/editor/editor_session.h"
#include "engine/editor/scene_editor.h"
#include "engine/platform/headless_platform.h"
#include "engine/core/asset_paths.h"
#include "engine/runtime/engine.h"
#include "engine/settings/settings_store.h"
#include "engine/settings/storage.h"

namespace wobble {

int RunEditor(const Options& options) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "wobble --editor: %s\n", message.c_str());
        return 2;
    };
    SetAssetRoot(WOBBLE_DEFAULT_ASSET_DIR);
    EditorAppOptions o;
    o.dataDir = options.dataFolder.empty() ? std::string(WOBBLE_DEFAULT_DATA_DIR) : options.dataFolder;
    o.sceneFile = options.sceneFile;
    o.level = options.level >= 0 ? options.level : 1;
    o.settingsDir = options.settingsDir;
    o.offscreen = !options.screenshotFile.empty();
    o.fullscreen = options.fullscreen;
    o.fps = options.fps > 0 ? options.fps : 60;
    std::string error;
    std::unique_ptr<EditorApp> app = EditorApp::Create(o, error);
    if (!app) return fail(error);
    int frames = 0;
    if (!o.offscreen) {
        // The window: frames at the wall clock's pace until it is closed.
        while (app->running() && (options.frames < 0 || frames < options.frames)) {
            app->Frame(app->WallDelta());
            ++frames;
        }
    } else {
        // Offscreen: the editor's view of the level as it opens, or after
        // --frames N frames of play.
        const float dt = 1.0f / 60.0f;
        if (options.frames >= 0) {
            if (!app->session().Play(error)) return fail(error);
        }
        const int total = options.frames >= 0 ? options.frames : 10;
        for (; frames < total; ++frames) app->Frame(dt);
        // The panels settle over a few frames (window sizes are measured first).
        for (int i = 0; i < 3; ++i) app->Frame(0.0f);
        if (!app->Screenshot(options.screenshotFile, error)) return fail(error);
    }
    EditorSession& session = app->session();
    std::printf("wobble --editor: %s after %d frames%s\n", session.sceneFile().c_str(), frames,
                session.hasError() ? (" (last error: " + session.lastError().ToString() + ")").c_str() : "");
    return 0;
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
