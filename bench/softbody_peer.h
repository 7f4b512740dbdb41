// The soft-body benchmark's bodies and its peer: Bullet's soft body built on
// the same particles as its users build one (nodes, links to lattice
// neighbours, its own randomizeConstraints() after building, pose matching),
// and the search for the Bullet settings (which links, how many passes, how
// stiff) at which it rests as high as our body, placed and dropped.
//   const PeerMatch& m = MatchPeer(body, ourHeights);   // once per body and run
//   PeerScene peer(body, m.tuning);                      // resting on the ground
//   peer.Step();
#pragma once

#include <string>

#include "engine/softbody/softbody_blueprint.h"

namespace wobble::bench {

constexpr float kDt = 0.02f;  // one physics step, seconds
// The heights a body is dropped from onto the ground (its lowest point, units).
constexpr int kDropCount = 3;
constexpr float kDrops[kDropCount] = {0.25f, 0.5f, 1.0f};
// "25cm", "50cm", "100cm": counter names.
std::string DropName(int drop);

// One body to compare: its rest shape, its lattice step and the constraint
// passes our solver gives it per step (substeps x iterations).
struct BodyCase {
    std::string name;
    SoftBodyBlueprint blueprint;
    float spacing = 0.16f;
    int passes = 8;
};

// Lowest point of the rest shape below its centre, so the body starts just clear of the ground.
float Lift(const SoftBodyBlueprint& bp);
// Steps from the start until a body rests: the fall, then the same settling
// time for every body and drop, so both solvers are measured at the same moment.
int SettleSteps(float drop);

// Where the centre of mass rests, placed and after each drop (units above the ground's top).
struct Heights {
    double placed = 0.0;
    double dropped[kDropCount] = {};
    // The largest relative difference over the four.
    double Gap(const Heights& other) const;
};

#ifdef WOBBLE_HAVE_BULLET
// What a user of Bullet chooses for a body of this kind.
struct PeerTuning {
    float reach = 1.415f;         // links to neighbours within this many lattice steps
    int passes = 8;               // position solver passes per step (piterations)
    float linkStiffness = 1.0f;   // the material's kLST
    float poseStiffness = 0.2f;   // pose matching (kMT)
};

class PeerScene {
public:
    PeerScene(const BodyCase& body, const PeerTuning& tuning, float drop = 0.0f);
    ~PeerScene();
    PeerScene(const PeerScene&) = delete;
    PeerScene& operator=(const PeerScene&) = delete;
    void Step();
    // The centre of mass's height, the same measure as ours.
    double Height() const;
    int LinkCount() const;

private:
    struct Parts;
    Parts* parts_;
};

struct PeerMatch {
    PeerTuning tuning;
    Heights heights;
    double gap = 1e9;  // Heights::Gap against ours
};
// The settings at which Bullet's body rests as high as ours (placed and
// dropped), starting from the stored ones; found once per body for the run.
const PeerMatch& MatchPeer(const BodyCase& body, const Heights& ours);
// Bullet's heights at these settings.
Heights PeerHeights(const BodyCase& body, const PeerTuning& tuning);
#endif

}  // namespace wobble::bench
