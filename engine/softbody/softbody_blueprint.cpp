#include "engine/softbody/softbody_blueprint.h"

#include <algorithm>
#include <cmath>

namespace wobble {

void SoftBodyBlueprint::AssignLooseParticles() {
    const int n = particleCount();
    if (n == 0) return;
    std::vector<int> count(static_cast<std::size_t>(n), 0);
    for (const ShapeCluster& c : clusters) {
        for (int p : c.particles) {
            if (p >= 0 && p < n) ++count[static_cast<std::size_t>(p)];
        }
    }
    if (clusters.empty()) {
        ShapeCluster all;
        for (int i = 0; i < n; ++i) all.particles.push_back(i);
        clusters.push_back(std::move(all));
        return;
    }
    std::vector<Vec3> centres;
    for (const ShapeCluster& c : clusters) {
        Vec3 sum{};
        int k = 0;
        for (int p : c.particles) {
            if (p < 0 || p >= n) continue;
            sum += particles[static_cast<std::size_t>(p)].restPosition;
            ++k;
        }
        centres.push_back(k > 0 ? sum / static_cast<float>(k) : sum);
    }
    for (int i = 0; i < n; ++i) {
        if (count[static_cast<std::size_t>(i)] > 0) continue;
        const Vec3& p = particles[static_cast<std::size_t>(i)].restPosition;
        std::size_t best = 0;
        for (std::size_t c = 1; c < centres.size(); ++c) {
            if ((centres[c] - p).SqrMagnitude() < (centres[best] - p).SqrMagnitude()) best = c;
        }
        clusters[best].particles.push_back(i);
    }
}

SoftBodyBlueprint BuildJellyBody(const JellyBodyParams& params) {
    SoftBodyBlueprint bp;
    // Level data is outside input: keep the lattice to a sane size whatever it says.
    auto positive = [](float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; };
    Vec3 size{positive(params.size.x, 1.0f), positive(params.size.y, 1.0f), positive(params.size.z, 1.0f)};
    const int kMaxPerAxis = 40;
    float largest = std::fmax(size.x, std::fmax(size.y, size.z));
    float s = positive(params.particleSpacing, largest / 6.0f);
    s = std::fmax(s, largest / static_cast<float>(kMaxPerAxis - 1));
    float radius = params.particleRadius > 0.0f && std::isfinite(params.particleRadius) ? params.particleRadius : 0.5f * s;
    float e = std::isfinite(params.roundness) ? std::clamp(params.roundness, 1.0f, 16.0f) : 3.0f;
    int span = std::clamp(params.clusterSpan, 1, kMaxPerAxis);

    int n[3];
    float semi[3];
    for (int a = 0; a < 3; ++a) {
        n[a] = std::clamp(static_cast<int>(std::floor(size[a] / s + 1e-3f)) + 1, 1, kMaxPerAxis);
        // Semi-axes reach half a step past the outer lattice points, so faces stay full.
        semi[a] = 0.5f * static_cast<float>(n[a] - 1) * s + 0.5f * s;
    }
    // Lattice index -> particle index (-1 outside the rounded shape).
    std::vector<int> lattice(static_cast<std::size_t>(n[0] * n[1] * n[2]), -1);
    auto at = [&](int i, int j, int k) -> int& { return lattice[static_cast<std::size_t>((k * n[1] + j) * n[0] + i)]; };
    for (int k = 0; k < n[2]; ++k) {
        for (int j = 0; j < n[1]; ++j) {
            for (int i = 0; i < n[0]; ++i) {
                Vec3 p{(static_cast<float>(i) - 0.5f * static_cast<float>(n[0] - 1)) * s,
                       (static_cast<float>(j) - 0.5f * static_cast<float>(n[1] - 1)) * s,
                       (static_cast<float>(k) - 0.5f * static_cast<float>(n[2] - 1)) * s};
                float f = std::pow(std::fabs(p.x) / semi[0], e) + std::pow(std::fabs(p.y) / semi[1], e) +
                          std::pow(std::fabs(p.z) / semi[2], e);
                if (f > 1.0f + 1e-4f) continue;
                at(i, j, k) = bp.particleCount();
                bp.particles.push_back({p, 1.0f, radius});
            }
        }
    }
    if (bp.particles.empty()) bp.particles.push_back({Vec3{}, 1.0f, radius});
    float mass = positive(params.totalMass, 1.0f) / static_cast<float>(bp.particleCount());
    for (BlueprintParticle& p : bp.particles) p.mass = mass;

    // Clusters: blocks of about span lattice steps; neighbouring blocks share a
    // layer, which ties them together without a cluster per particle.
    // Block boundaries spread evenly (and so symmetrically) along each axis.
    auto bounds = [&](int count) {
        std::vector<int> out;
        int blocks = std::max(1, static_cast<int>(std::lround(static_cast<float>(count - 1) / static_cast<float>(span))));
        for (int k = 0; k <= blocks; ++k) {
            out.push_back(static_cast<int>(std::lround(static_cast<float>(k) * static_cast<float>(count - 1) / static_cast<float>(blocks))));
        }
        return out;
    };
    const std::vector<int> bx = bounds(n[0]), by = bounds(n[1]), bz = bounds(n[2]);
    for (std::size_t kb = 0; kb + 1 < bz.size(); ++kb) {
        for (std::size_t jb = 0; jb + 1 < by.size(); ++jb) {
            for (std::size_t ib = 0; ib + 1 < bx.size(); ++ib) {
                ShapeCluster c;
                for (int k = bz[kb]; k <= bz[kb + 1]; ++k) {
                    for (int j = by[jb]; j <= by[jb + 1]; ++j) {
                        for (int i = bx[ib]; i <= bx[ib + 1]; ++i) {
                            if (at(i, j, k) >= 0) c.particles.push_back(at(i, j, k));
                        }
                    }
                }
                if (c.particles.size() >= 4 || (bp.particleCount() < 4 && !c.particles.empty())) {
                    bp.clusters.push_back(std::move(c));
                }
            }
        }
    }
    bp.AssignLooseParticles();

    // Centre on the mass centre, then the groups by height.
    Vec3 centre{};
    for (const BlueprintParticle& p : bp.particles) centre += p.restPosition;
    centre /= static_cast<float>(bp.particleCount());
    float ymin = 1e30f, ymax = -1e30f;
    for (BlueprintParticle& p : bp.particles) {
        p.restPosition -= centre;
        ymin = std::fmin(ymin, p.restPosition.y);
        ymax = std::fmax(ymax, p.restPosition.y);
    }
    float h = ymax - ymin;
    float topFrom = ymax - std::clamp(params.topFraction, 0.0f, 1.0f) * h - 1e-4f;
    float legsTo = ymin + std::clamp(params.legsFraction, 0.0f, 1.0f) * h + 1e-4f;
    bp.groups.resize(2);
    for (int i = 0; i < bp.particleCount(); ++i) {
        float y = bp.particles[static_cast<std::size_t>(i)].restPosition.y;
        if (y >= topFrom) bp.groups[0].particles.push_back(i);
        if (y <= legsTo) bp.groups[1].particles.push_back(i);
    }
    return bp;
}

}  // namespace wobble
