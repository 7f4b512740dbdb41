/*
 * Supplies the editor session with callbacks that recognise the game's component types and read
 * its level manager when called. Two of them capture the world or the session's own editor by
 * reference, so those must live as long as the callbacks can run. A proof's player is either the
 * route bot or a script, behind one interface.
 */
#include "app/editor_game.h"

#include "engine/core/world.h"
#include "engine/editor/editor_session.h"
#include "engine/editor/proof_recording.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"
#include "game/testtools/level_checks.h"
#include "game/testtools/level_route_overlay.h"
#include "game/testtools/route_bot.h"

namespace wobble {

namespace {

// With no manager the level counts as still being played; the success flag is read only after the
// end.
PlayOutcome Outcome() {
    GameManager* gm = GameManager::instance.get();
    if (gm == nullptr || !gm->hasEnded()) return PlayOutcome::Playing;
    return gm->isLevelSuccessful ? PlayOutcome::Won : PlayOutcome::Lost;
}

// The route bot as a recording's player: it taps the start, steers along the
// level's route and wins it as `--autoplay` does.
class BotFingers : public ProofFingers {
public:
    BotFingers(World& world, HeadlessPlatform& platform) : bot_(world, platform) {}
    // The number passed in is dropped, since the bot's own Drive takes none.
    void Drive(std::int64_t) override { bot_.Drive(); }

private:
    RouteBot bot_;
};

}  // namespace

void ConnectGameToSession(EditorSession& session, World& world) {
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
}

std::unique_ptr<ProofFingers> ProofFingersFor(const std::string& what, World& world, HeadlessPlatform& platform,
                                              std::string& error) {
    // The match is exact: "bot" picks the route bot, while "./bot" is loaded as a script file.
    if (what == "bot") return std::make_unique<BotFingers>(world, platform);
    auto script = std::make_unique<ScriptFingers>(platform);
    if (!script->Load(what, error)) return nullptr;
    return script;
}

}  // namespace wobble
