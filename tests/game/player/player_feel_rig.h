// The real player prefab on a long flat floor, for the tests that check how
// the stick feels: the body's centre, its height and width from its particles,
// and how far it leans from upright.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/mathf.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "game/input/joystick_manager.h"
#include "game/player/player_controller.h"
#include "tests/support/test_support.h"

namespace wobble::testing {

struct BodyShape {
    Vec3 centre{};
    float height = 0.0f;  // extent of the particles along world y
    float width = 0.0f;   // along world x
    float bottom = 0.0f;  // lowest particle centre, world y
    float lean = 0.0f;    // degrees between the body's up and the world's
    float upX = 0.0f;     // x of the body's up axis: > 0 leans (rolls) to the right
};

class PlayerFeelRig {
public:
    // Loads the level managers and overlay, the player prefab (solver at spawn)
    // and a 200-unit floor whose top is y = 0.
    void Build(Vec3 spawn = {0, 0.55f, 0}) {
        std::string pos = "[" + std::to_string(spawn.x) + ", " + std::to_string(spawn.y) + ", " + std::to_string(spawn.z) + "]";
        std::string scene = R"({"name": "Feel", "objects": [
            {"prefab": "level_managers"},
            {"prefab": "overlay"},
            {"prefab": "level_ground", "transform": {"scale": [200, 1, 6]}},
            {"prefab": "player", "transform": {"position": )" + pos + R"(}}]})";
        Load("", scene);
    }

    // Loads a scene of the game's own data: a file under data/, or the given text.
    void Load(const std::string& file, const std::string& text = "") {
        WriteScenes(dir, {}, 2);
        t = MakeEngine(dir.path());
        SceneLoader loader(std::string(WOBBLE_SOURCE_DIR) + "/data");
        World& w = t.world();
        w.BeginBuild();
        LoadError err;
        bool ok = text.empty() ? loader.LoadFile(file, w, err) : loader.LoadText("feel.json", text, w, err);
        w.EndBuild();
        ASSERT_TRUE(ok) << err.ToString();
        player = PlayerController::instance.get();
        ASSERT_NE(player, nullptr);
        body = player->softbody.get();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->solver(), nullptr);
    }

    // Runs frames at 60 a second with the stick held at `stick`.
    void Hold(Vec2 stick, float seconds) {
        if (player == nullptr || JoystickManager::instance.get() == nullptr) return;  // the load failed
        int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) {
            JoystickManager::instance->screenDelta = stick;
            t.Frames(1);
        }
    }

    // Moves the whole body (through its solver object) so that its centre is at `centre`.
    void Teleport(Vec3 centre) {
        Transform& solver = body->solver()->transform();
        solver.SetPosition(solver.position() + (centre - body->CenterOfMass()));
        for (int i = 0; i < body->particleCount(); ++i) body->solver()->SetParticleVelocity(body->SolverIndex(i), {});
    }

    BodyShape Shape() const {
        BodyShape s;
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (int i = 0; i < body->particleCount(); ++i) {
            Vec3 p = body->ParticlePosition(i);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        s.centre = body->CenterOfMass();
        s.height = maxY - minY;
        s.width = maxX - minX;
        s.bottom = minY;
        Vec3 up = body->transform().up();
        s.upX = up.x;
        s.lean = std::acos(mathf::Clamp(up.y, -1.0f, 1.0f)) * mathf::kRad2Deg;
        return s;
    }

    TempDir dir;
    TestEngine t;
    PlayerController* player = nullptr;
    SoftBodyActor* body = nullptr;
};

}  // namespace wobble::testing
