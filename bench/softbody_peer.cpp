#include "bench/softbody_peer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <atomic>
#include <vector>

#ifdef WOBBLE_HAVE_BULLET
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#endif

namespace wobble::bench {

std::string DropName(int drop) {
    return std::to_string(static_cast<int>(std::lround(kDrops[drop] * 100.0f))) + "cm";
}

float Lift(const SoftBodyBlueprint& bp) {
    float lo = 0.0f;
    for (const BlueprintParticle& p : bp.particles) lo = std::fmin(lo, p.restPosition.y - p.radius);
    return -lo + 0.01f;
}

int SettleSteps(float drop) {
    // The fall (free fall from the drop height, with room to bounce), then
    // 14 s: a dropped jelly of ours leans and creeps for some 10 s before it rests.
    const float fall = std::sqrt(2.0f * std::fmax(drop, 0.0f) / 9.81f);
    return static_cast<int>(std::ceil(2.0f * fall / kDt)) + 700;
}

double Heights::Gap(const Heights& o) const {
    auto rel = [](double a, double b) { return b != 0.0 ? std::fabs(a - b) / std::fabs(b) : std::fabs(a - b); };
    double g = rel(placed, o.placed);
    for (int d = 0; d < kDropCount; ++d) g = std::max(g, rel(dropped[d], o.dropped[d]));
    return g;
}

#ifdef WOBBLE_HAVE_BULLET

struct PeerScene::Parts {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver constraintSolver;
    std::unique_ptr<btSoftRigidDynamicsWorld> dynamics;
    btBoxShape groundShape{btVector3(20, 0.5, 20)};
    std::unique_ptr<btRigidBody> ground;
    btSoftBody* body = nullptr;
};

PeerScene::PeerScene(const BodyCase& c, const PeerTuning& tuning, float drop) : parts_(new Parts) {
    Parts& p = *parts_;
    p.dynamics = std::make_unique<btSoftRigidDynamicsWorld>(&p.dispatcher, &p.broadphase, &p.constraintSolver, &p.config);
    p.dynamics->setGravity(btVector3(0, -9.81f, 0));
    btSoftBodyWorldInfo& info = p.dynamics->getWorldInfo();
    info.m_gravity = btVector3(0, -9.81f, 0);
    info.m_sparsesdf.Initialize();
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(0, -0.5f, 0));
    btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, &p.groundShape);
    ci.m_startWorldTransform = t;
    p.ground = std::make_unique<btRigidBody>(ci);
    p.dynamics->addRigidBody(p.ground.get());

    const float lift = Lift(c.blueprint) + drop;
    std::vector<btVector3> pos;
    std::vector<btScalar> mass;
    for (const BlueprintParticle& bp : c.blueprint.particles) {
        pos.emplace_back(bp.restPosition.x, bp.restPosition.y + lift, bp.restPosition.z);
        mass.push_back(bp.mass);
    }
    p.body = new btSoftBody(&info, static_cast<int>(pos.size()), pos.data(), mass.data());
    const float reach = c.spacing * tuning.reach;
    for (int i = 0; i < static_cast<int>(pos.size()); ++i) {
        for (int j = i + 1; j < static_cast<int>(pos.size()); ++j) {
            if ((pos[static_cast<std::size_t>(i)] - pos[static_cast<std::size_t>(j)]).length() <= reach) p.body->appendLink(i, j);
        }
    }
    btSoftBody::Config& cfg = p.body->m_cfg;
    cfg.piterations = tuning.passes;
    cfg.kDF = 0.6f;
    cfg.kMT = tuning.poseStiffness;
    cfg.collisions = btSoftBody::fCollision::SDF_RS;
    p.body->getCollisionShape()->setMargin(c.spacing * 0.5f);
    p.body->m_materials[0]->m_kLST = tuning.linkStiffness;
    p.body->setPose(false, true);
    // What Bullet's own demos do once a body is built: shuffle the links so
    // that each one no longer waits on the one before it.
    p.body->randomizeConstraints();
    p.dynamics->addSoftBody(p.body);
    for (int i = 0, n = SettleSteps(drop); i < n; ++i) Step();
}

PeerScene::~PeerScene() {
    parts_->dynamics->removeSoftBody(parts_->body);
    delete parts_->body;
    parts_->dynamics->removeRigidBody(parts_->ground.get());
    delete parts_;
}

void PeerScene::Step() { parts_->dynamics->stepSimulation(kDt, 0); }

double PeerScene::Height() const {
    const btSoftBody* body = parts_->body;
    double sum = 0.0, total = 0.0;
    for (int i = 0; i < body->m_nodes.size(); ++i) {
        const btSoftBody::Node& n = body->m_nodes[i];
        double m = n.m_im > 0 ? 1.0 / n.m_im : 0.0;
        sum += m * n.m_x.y();
        total += m;
    }
    return total > 0.0 ? sum / total : 0.0;
}

int PeerScene::LinkCount() const { return parts_->body->m_links.size(); }

Heights PeerHeights(const BodyCase& body, const PeerTuning& tuning) {
    Heights h;
    h.placed = PeerScene(body, tuning).Height();
    for (int d = 0; d < kDropCount; ++d) h.dropped[d] = PeerScene(body, tuning, kDrops[d]).Height();
    return h;
}

namespace {

// Settings found by the search below for the bodies of softbody_bench.cpp
// against our solver as it is; each run checks them and searches afresh when
// they no longer match.
struct StoredTuning {
    const char* body;
    PeerTuning tuning;
};
const StoredTuning kStored[] = {
    {"player_jelly", {1.415f, 6, 0.808f, 0.31f}},
    {"jelly_1000", {1.415f, 2, 0.283f, 0.610f}},
    {"jelly_4000", {1.415f, 2, 0.037f, 0.093f}},
};
// A gap within this matches: the heights of one body dropped from different
// heights spread by about as much.
constexpr double kGoodGap = 0.02;

// Proportional to Bullet's step: every pass goes over every link.
double Cost(const BodyCase& body, const PeerTuning& t) {
    const double perNode = t.reach < 1.5f ? 9.0 : 13.0;
    return perNode * body.blueprint.particleCount() * t.passes;
}

// Every candidate's heights, several at a time (each on a world of its own).
std::vector<PeerMatch> Measure(const BodyCase& body, const Heights& ours, const std::vector<PeerTuning>& candidates) {
    std::vector<PeerMatch> out(candidates.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < candidates.size();) {
            out[i].tuning = candidates[i];
            out[i].heights = PeerHeights(body, candidates[i]);
            out[i].gap = out[i].heights.Gap(ours);
        }
    };
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency() / 2));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return out;
}

// The cheapest match within kGoodGap, else the closest.
const PeerMatch* Best(const BodyCase& body, const std::vector<PeerMatch>& all) {
    const PeerMatch* best = nullptr;
    for (const PeerMatch& m : all) {
        if (best == nullptr) {
            best = &m;
            continue;
        }
        const bool good = m.gap <= kGoodGap, bestGood = best->gap <= kGoodGap;
        if (good && bestGood ? Cost(body, m.tuning) < Cost(body, best->tuning) : good || (!bestGood && m.gap < best->gap)) best = &m;
    }
    return best;
}

// A grid over which links, passes and both stiffnesses, then finer steps of
// the stiffnesses around the best. The links keep a structure like our
// clusters' (a particle in six or seven cells' clusters): to the neighbours
// along the edges and face diagonals of the lattice (about 7 links a node),
// or along the body diagonals too (about 10).
PeerMatch Search(const BodyCase& body, const Heights& ours) {
    std::vector<PeerTuning> grid;
    for (float reach : {1.415f, 1.733f}) {
        for (int passes : {2, 4, 6, 8}) {
            for (float link : {0.05f, 0.1f, 0.2f, 0.35f, 0.5f, 0.75f, 1.0f}) {
                for (float pose : {0.05f, 0.1f, 0.2f, 0.35f, 0.5f, 0.75f}) grid.push_back({reach, passes, link, pose});
            }
        }
    }
    std::vector<PeerMatch> all = Measure(body, ours, grid);
    PeerMatch best = *Best(body, all);
    for (int round = 0; round < 2; ++round) {
        std::vector<PeerTuning> near;
        const float d = round == 0 ? 0.2f : 0.07f;
        for (float kl : {-1.0f, 0.0f, 1.0f}) {
            for (float kp : {-1.0f, 0.0f, 1.0f}) {
                if (kl == 0.0f && kp == 0.0f) continue;
                PeerTuning t = best.tuning;
                t.linkStiffness = std::clamp(t.linkStiffness * (1.0f + kl * d), 0.01f, 1.0f);
                t.poseStiffness = std::clamp(t.poseStiffness * (1.0f + kp * d), 0.01f, 1.0f);
                near.push_back(t);
            }
        }
        std::vector<PeerMatch> more = Measure(body, ours, near);
        more.push_back(best);
        best = *Best(body, more);
    }
    return best;
}

}  // namespace

const PeerMatch& MatchPeer(const BodyCase& body, const Heights& ours) {
    static std::map<std::string, PeerMatch> found;
    auto it = found.find(body.name);
    if (it != found.end()) return it->second;
    PeerMatch m;
    bool stored = false;
    for (const StoredTuning& s : kStored) {
        if (body.name == s.body) {
            m.tuning = s.tuning;
            stored = true;
        }
    }
    const bool retune = std::getenv("WOBBLE_PEER_RETUNE") != nullptr;
    if (stored && !retune) {
        m.heights = PeerHeights(body, m.tuning);
        m.gap = m.heights.Gap(ours);
    }
    if (!stored || retune || m.gap > kGoodGap) {
        std::fprintf(stderr, "%s: searching Bullet's settings for this body's sag (the stored ones are %.1f %% off)...\n",
                     body.name.c_str(), 100.0 * (stored && !retune ? m.gap : 1.0));
        m = Search(body, ours);
        std::fprintf(stderr, "%s: {%.3ff, %d, %.3ff, %.3ff} rests %.1f %% from ours\n", body.name.c_str(), m.tuning.reach,
                     m.tuning.passes, m.tuning.linkStiffness, m.tuning.poseStiffness, 100.0 * m.gap);
    }
    return found[body.name] = m;
}

#endif

}  // namespace wobble::bench
