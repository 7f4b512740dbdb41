// A small soft-body scene built in code: a world with the physics and
// soft-body services, a solver object, helpers for floors, walls and bodies,
// and a step that runs the solver and the trigger pass as the frame loop does.
#pragma once

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_system.h"

namespace wobble::testing {

// Wires a world to its physics and soft-body services and creates one solver object, under which
// the jellies are added. Tests place boxes and bodies, advance time with Step, then read the
// measures, which cover all the solver's particles together. The world holds pointers to both
// services, so they are declared before it and destroyed after it.
struct SoftBodyScene {
    PhysicsWorld physics;
    SoftBodySystem system;
    World world;
    GameObject* solverObject = nullptr;
    SoftBodySolver* solver = nullptr;
    // Seconds per step, so Step(50) simulates one second.
    static constexpr float kDt = 0.02f;

    SoftBodyScene() {
        world.Provide<PhysicsWorld>(&physics);
        world.Provide<SoftBodySystem>(&system);
        solverObject = world.CreateObject("solver");
        solver = solverObject->AddComponent<SoftBodySolver>();
    }

    BoxCollider* AddBox(const char* name, const Vec3& position, const Vec3& size, const Quat& rotation = Quat{}) {
        GameObject* o = world.CreateObject(name);
        o->transform().SetPosition(position);
        o->transform().SetRotation(rotation);
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        return b;
    }
    // The box is 1 thick and placed by its centre, so top = 0 puts the centre at -0.5 and the
    // upper face at 0.
    BoxCollider* AddFloor(float top = 0.0f) { return AddBox("floor", {0, top - 0.5f, 0}, {40, 1, 40}); }

    SoftBodyActor* AddJelly(const Vec3& position, const JellyBodyParams& params = JellyBodyParams{}) {
        // Parented to the solver's object, the same nesting that level data uses.
        GameObject* o = world.CreateObject("body", &solverObject->transform());
        o->transform().SetPosition(position);
        auto* a = o->AddComponent<SoftBodyActor>();
        a->SetBlueprint(BuildJellyBody(params));
        return a;
    }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            system.Step(world, kDt);
            // Runs after the solver in each step, so triggers are tested against the positions
            // just computed.
            physics.DetectTriggers(world);
        }
    }

    float RmsSpeed() const {
        double sum = 0.0;
        int n = solver->particleCount();
        for (int i = 0; i < n; ++i) sum += solver->LocalParticleVelocity(i).SqrMagnitude();
        // Root of the mean square: speeds 3 and 4 give sqrt(25 / 2), about 3.54. With no particles
        // it is 0, avoiding a division by zero.
        return n > 0 ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
    }
    float LowestParticleBottom() const {
        float lo = 1e30f;
        for (int i = 0; i < solver->particleCount(); ++i) {
            // The radius counts: a centre at 0.30 with radius 0.08 reaches down to 0.22. With no
            // particles the result stays 1e30.
            lo = std::fmin(lo, solver->ParticlePosition(i).y - solver->ParticleRadius(i));
        }
        return lo;
    }
};

}  // namespace wobble::testing
