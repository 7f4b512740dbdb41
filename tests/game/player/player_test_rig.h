// A small player built in code for the player and level tests: the managers,
// a solver object with the player below it (PlayerController, Rigidbody,
// capsule trigger, damage effect, appearance stages), and optionally a soft
// body made of six particles on the axes, so that the force and angular
// acceleration a step added can be read back exactly from the solver's
// external-force list.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_effect.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "game/core/game_manager.h"
#include "game/input/input_manager.h"
#include "game/input/joystick_manager.h"
#include "game/player/player_controller.h"
#include "game/player/sticky_surface.h"
#include "tests/support/test_support.h"

namespace wobble::testing {

// Six unit-mass particles at +-1 on each axis; group 0 is the top particle,
// group 1 the bottom one.
inline SoftBodyBlueprint CrossBlueprint() {
    SoftBodyBlueprint bp;
    const Vec3 points[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    ShapeCluster all;
    for (const Vec3& p : points) {
        all.particles.push_back(bp.particleCount());
        bp.particles.push_back({p, 1.0f, 0.05f});
    }
    bp.clusters.push_back(all);
    bp.groups.push_back({{2}});
    bp.groups.push_back({{3}});
    return bp;
}

// What the solver's external-force list holds for one actor, split into the
// whole-body acceleration (sum of forces over total mass) and the angular
// acceleration whose alpha x r shares explain the rest.
struct AppliedMotion {
    Vec3 acceleration{};
    Vec3 angular{};  // radians / s^2
};

inline Vec3 Solve3(const float m[3][3], const Vec3& b) {
    auto det3 = [](const float a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    float d = det3(m);
    Vec3 out{};
    for (int c = 0; c < 3; ++c) {
        float t[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) t[r][k] = k == c ? b[r] : m[r][k];
        }
        out[c] = det3(t) / d;
    }
    return out;
}

inline AppliedMotion ReadApplied(const SoftBodyActor& body) {
    const SoftBodySolver& s = *body.solver();
    float mass = 0.0f;
    Vec3 sum{}, centre{};
    for (int i = 0; i < body.particleCount(); ++i) {
        int k = body.SolverIndex(i);
        mass += s.ParticleMass(k);
        sum += s.externalForces[k].xyz();
        centre += s.ParticlePosition(k) * s.ParticleMass(k);
    }
    centre = centre / mass;
    AppliedMotion out;
    out.acceleration = sum / mass;
    // sum r x f = I alpha, since the linear shares m_i a have no moment about the centre.
    float inertia[3][3] = {};
    Vec3 moment{};
    for (int i = 0; i < body.particleCount(); ++i) {
        int k = body.SolverIndex(i);
        float m = s.ParticleMass(k);
        Vec3 r = s.ParticlePosition(k) - centre;
        moment += Vec3::Cross(r, s.externalForces[k].xyz());
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) inertia[a][b] += m * ((a == b ? r.SqrMagnitude() : 0.0f) - r[a] * r[b]);
        }
    }
    out.angular = Solve3(inertia, moment);
    return out;
}

struct RigOptions {
    bool withBody = true;      // the six-particle soft body
    bool withRigidbody = true;
    int health = 3;
    int stages = 4;
    Vec3 position{0, 2, 0};    // of the solver object; the player sits at its origin
    PlayerMovementParams::RegularMovementParams regular{};
    PlayerMovementParams::TubeMovementParams tube{};
    PlayerMovementParams::StickyMovementParams sticky{};
};

class PlayerRig {
public:
    void Build(const RigOptions& o = {}) {
        WriteScenes(dir, {}, 2);
        t = MakeEngine(dir.path());
        World& w = t.world();
        w.BeginBuild();
        GameObject* managers = w.CreateObject("Managers");
        gm = managers->AddComponent<GameManager>();
        input = managers->AddComponent<InputManager>();
        joystick = managers->AddComponent<JoystickManager>();

        solverObject = w.CreateObject("Solver");
        solverObject->transform().SetPosition(o.position);
        solver = solverObject->AddComponent<SoftBodySolver>();
        playerObject = w.CreateObject("Player", &solverObject->transform());
        playerObject->layer = 8;
        if (o.withBody) {
            body = playerObject->AddComponent<SoftBodyActor>();
            body->SetBlueprint(CrossBlueprint());
            body->deformationResistance = 0.5f;
        }
        if (o.withRigidbody) rigidbody = playerObject->AddComponent<Rigidbody>();
        capsule = playerObject->AddComponent<CapsuleCollider>();
        capsule->isTrigger = true;
        capsule->radius = 0.5f;
        capsule->height = 1.0f;
        GameObject* effectObject = w.CreateObject("DamageEffect", &playerObject->transform());
        effect = effectObject->AddComponent<ParticleEffect>();
        effectPlays = std::make_unique<testing::PlaySpy>(*effect);
        player = playerObject->AddComponent<PlayerController>();
        player->health = o.health;
        player->regular = o.regular;
        player->tube = o.tube;
        player->sticky = o.sticky;
        player->capsuleTrigger = capsule;
        player->damageEffect = effect;
        for (int i = 0; i < o.stages; ++i) {
            GameObject* stage = w.CreateObject("Stage" + std::to_string(i), &playerObject->transform());
            stages.push_back(stage);
            player->skins.push_back(stage);
        }
        w.EndBuild();
        w.DispatchStart();
    }

    // Index of the stage that is showing, -1 when none, -2 when several are.
    int ActiveStage() const {
        int found = -1;
        for (std::size_t i = 0; i < stages.size(); ++i) {
            if (!stages[i]->activeSelf()) continue;
            if (found != -1) return -2;
            found = static_cast<int>(i);
        }
        return found;
    }

    // A solid or trigger box on its own object, optionally with a body and a layer.
    BoxCollider* AddBox(const std::string& name, Vec3 at, Vec3 size, bool trigger, bool withBody, int layer = 0) {
        GameObject* obj = t.world().CreateObject(name);
        obj->layer = layer;
        obj->transform().SetPosition(at);
        if (withBody) obj->AddComponent<Rigidbody>();
        BoxCollider* box = obj->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return box;
    }

    // The controller's physics step with a given stick vector; the solver is not stepped.
    void Step(Vec2 stick) {
        joystick->screenDelta = stick;
        World& w = t.world();
        w.time().inPhysicsStep = true;
        player->OnPhysicsStep();
        w.time().inPhysicsStep = false;
    }

    void ClearForces() { solver->externalForces.Clear(); }

    TempDir dir;
    TestEngine t;
    GameManager* gm = nullptr;
    InputManager* input = nullptr;
    JoystickManager* joystick = nullptr;
    GameObject* solverObject = nullptr;
    SoftBodySolver* solver = nullptr;
    GameObject* playerObject = nullptr;
    SoftBodyActor* body = nullptr;
    Rigidbody* rigidbody = nullptr;
    CapsuleCollider* capsule = nullptr;
    ParticleEffect* effect = nullptr;
    std::unique_ptr<testing::PlaySpy> effectPlays;  // the damage effect's plays
    PlayerController* player = nullptr;
    std::vector<GameObject*> stages;
};

inline void ExpectVecNear(const Vec3& a, const Vec3& b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what << " x";
    EXPECT_NEAR(a.y, b.y, tol) << what << " y";
    EXPECT_NEAR(a.z, b.z, tol) << what << " z";
}

}  // namespace wobble::testing
