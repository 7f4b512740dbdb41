/*
 * Turns a few size and spacing numbers into a soft body's rest shape, and measures the volume a
 * surface encloses. BuildJellyBody lays particles on a lattice; clusters, surface faces and groups
 * then refer to them by index, so the particle list must keep its order once filled. Overlapping
 * blocks form the clusters first, then AssignLooseParticles takes in what they left out. Centring
 * moves positions only, so it can follow the steps that store indices.
 */
#include "engine/softbody/softbody_blueprint.h"

#include <algorithm>
#include <cmath>

namespace wobble {

// Membership is counted before anything is added, so a second call finds no loose particle and
// changes nothing. Cluster entries outside the particle range are ignored here, not removed.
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
        // Centres are plain means of the original members and stay fixed while loose particles
        // join, so the result does not depend on the order of visiting.
        centres.push_back(k > 0 ? sum / static_cast<float>(k) : sum);
    }
    for (int i = 0; i < n; ++i) {
        if (count[static_cast<std::size_t>(i)] > 0) continue;
        const Vec3& p = particles[static_cast<std::size_t>(i)].restPosition;
        std::size_t best = 0;
        for (std::size_t c = 1; c < centres.size(); ++c) {
            // Strictly less, so a tie goes to the cluster with the lower index.
            if ((centres[c] - p).SqrMagnitude() < (centres[best] - p).SqrMagnitude()) best = c;
        }
        clusters[best].particles.push_back(i);
    }
}

// Sums signed volumes, so inward-facing faces give a negative result. For a unit cube with o at
// one corner, the three faces touching o add 0 and the other three add 8 each: 24 / 24 = 1.
float EnclosedVolume(const std::vector<SurfaceFace>& surface, const Vec3* positions, int count) {
    if (count <= 0) return 0.0f;
    // Relative to one corner: the sum does not depend on the origin for a
    // closed surface, and stays precise far from it.
    const Vec3 o = positions[0];
    double twentyFourTimes = 0.0;
    for (const SurfaceFace& f : surface) {
        if (f.a < 0 || f.b < 0 || f.c < 0 || f.d < 0 || f.a >= count || f.b >= count || f.c >= count || f.d >= count) continue;
        const Vec3 a = positions[f.a] - o, b = positions[f.b] - o, c = positions[f.c] - o, d = positions[f.d] - o;
        // With d equal to c the term is four times the triple product of a, b and c, and over 24
        // that is a tetrahedron's usual sixth, so triangles need no branch.
        twentyFourTimes += static_cast<double>(Vec3::Dot(a + b + c + d, Vec3::Cross(c - a, d - b)));
    }
    return static_cast<float>(twentyFourTimes / 24.0);
}

// Copies the rest positions into the contiguous array EnclosedVolume reads, on each call, so keep
// the result rather than asking for it in a loop.
float SoftBodyBlueprint::RestVolume() const {
    const int n = particleCount();
    std::vector<Vec3> at(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) at[static_cast<std::size_t>(i)] = particles[static_cast<std::size_t>(i)].restPosition;
    return EnclosedVolume(surface, at.data(), n);
}

SoftBodyBlueprint BuildJellyBody(const JellyBodyParams& params) {
    SoftBodyBlueprint bp;
    // Level data is outside input: keep the lattice to a sane size whatever it says.
    auto positive = [](float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; };
    Vec3 size{positive(params.size.x, 1.0f), positive(params.size.y, 1.0f), positive(params.size.z, 1.0f)};
    const int kMaxPerAxis = 40;
    float largest = std::fmax(size.x, std::fmax(size.y, size.z));
    float s = positive(params.particleSpacing, largest / 6.0f);
    // Bounds each axis at 40 points: a largest side of 78 with a step of 1 gets 78 / 39 = 2. This
    // must come before the radius, whose default is half the final step.
    s = std::fmax(s, largest / static_cast<float>(kMaxPerAxis - 1));
    float radius = params.particleRadius > 0.0f && std::isfinite(params.particleRadius) ? params.particleRadius : 0.5f * s;
    float e = std::isfinite(params.roundness) ? std::clamp(params.roundness, 1.0f, 16.0f) : 3.0f;
    int span = std::clamp(params.clusterSpan, 1, kMaxPerAxis);

    int n[3];
    float semi[3];
    for (int a = 0; a < 3; ++a) {
        // The small addend keeps a quotient that rounding left just under a whole number from
        // losing a layer. Side 1 with step 0.16 gives floor(6.251) + 1 = 7 points.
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
                // Seven points at step 0.16 have a semi-axis of 0.56 and an outermost coordinate
                // of 0.48. With exponent 3 the middle of a face scores about 0.63 and stays; the
                // middle of an edge scores about 1.26 and is dropped.
                float f = std::pow(std::fabs(p.x) / semi[0], e) + std::pow(std::fabs(p.y) / semi[1], e) +
                          std::pow(std::fabs(p.z) / semi[2], e);
                if (f > 1.0f + 1e-4f) continue;
                at(i, j, k) = bp.particleCount();
                bp.particles.push_back({p, 1.0f, radius});
            }
        }
    }
    // Two points per axis with exponent 1 score 3 * 0.5 = 1.5 everywhere, which drops them all.
    // One particle at the origin keeps the divisions by the particle count defined.
    if (bp.particles.empty()) bp.particles.push_back({Vec3{}, 1.0f, radius});
    float mass = positive(params.totalMass, 1.0f) / static_cast<float>(bp.particleCount());
    for (BlueprintParticle& p : bp.particles) p.mass = mass;

    // Clusters: blocks of about span lattice steps; neighbouring blocks share a
    // layer, which ties them together without a cluster per particle.
    // Block boundaries spread evenly (and so symmetrically) along each axis.
    auto bounds = [&](int count) {
        std::vector<int> out;
        // Seven points with span 4 give lround(1.5) = 2 blocks bounded by 0, 3 and 6, so layer 3
        // belongs to both. A single layer still yields one block, from 0 to 0.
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
                // Rounding can leave a corner block with few particles. Four points are the fewest
                // that span a volume, so smaller sets are dropped, and AssignLooseParticles
                // rehomes any particle that no other block holds.
                if (c.particles.size() >= 4 || (bp.particleCount() < 4 && !c.particles.empty())) {
                    bp.clusters.push_back(std::move(c));
                }
            }
        }
    }
    bp.AssignLooseParticles();

    // The surface: the outside faces of the lattice cells whose eight corners
    // are all particles. Faces between two such cells are inside the body and
    // left out; what remains is closed, so it encloses the cells' volume.
    if (n[0] > 1 && n[1] > 1 && n[2] > 1) {
        const int c0 = n[0] - 1, c1 = n[1] - 1, c2 = n[2] - 1;
        std::vector<char> cell(static_cast<std::size_t>(c0 * c1 * c2), 0);
        // Cells beyond the lattice count as not full, so faces on the lattice's border are emitted
        // as outside faces.
        auto cellAt = [&](int i, int j, int k) -> bool {
            if (i < 0 || j < 0 || k < 0 || i >= c0 || j >= c1 || k >= c2) return false;
            return cell[static_cast<std::size_t>((k * c1 + j) * c0 + i)] != 0;
        };
        for (int k = 0; k < c2; ++k) {
            for (int j = 0; j < c1; ++j) {
                for (int i = 0; i < c0; ++i) {
                    bool full = true;
                    for (int d = 0; d < 8 && full; ++d) full = at(i + (d & 1), j + ((d >> 1) & 1), k + ((d >> 2) & 1)) >= 0;
                    cell[static_cast<std::size_t>((k * c1 + j) * c0 + i)] = full ? 1 : 0;
                }
            }
        }
        for (int k = 0; k < c2; ++k) {
            for (int j = 0; j < c1; ++j) {
                for (int i = 0; i < c0; ++i) {
                    if (!cellAt(i, j, k)) continue;
                    const int cellIndex[3] = {i, j, k};
                    for (int axis = 0; axis < 3; ++axis) {
                        for (int side = 0; side < 2; ++side) {
                            int ni[3] = {i, j, k};
                            ni[axis] += side == 0 ? -1 : 1;
                            if (cellAt(ni[0], ni[1], ni[2])) continue;
                            // The face's corners, going round it; u and v are the other two axes.
                            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                            int corner[4];
                            const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
                            for (int q = 0; q < 4; ++q) {
                                int l[3] = {cellIndex[0], cellIndex[1], cellIndex[2]};
                                l[axis] += side;
                                l[u] += du[q];
                                l[v] += dv[q];
                                corner[q] = at(l[0], l[1], l[2]);
                            }
                            // (u, v, axis) is a right-handed triple, so this order faces +axis;
                            // the face on the low side is turned round.
                            if (side == 0) std::swap(corner[1], corner[3]);
                            bp.surface.push_back({corner[0], corner[1], corner[2], corner[3]});
                        }
                    }
                }
            }
        }
    }

    // Centre on the mass centre, then the groups by height.
    Vec3 centre{};
    // All masses are equal, so the plain mean is the mass centre.
    for (const BlueprintParticle& p : bp.particles) centre += p.restPosition;
    centre /= static_cast<float>(bp.particleCount());
    float ymin = 1e30f, ymax = -1e30f;
    for (BlueprintParticle& p : bp.particles) {
        p.restPosition -= centre;
        ymin = std::fmin(ymin, p.restPosition.y);
        ymax = std::fmax(ymax, p.restPosition.y);
    }
    float h = ymax - ymin;
    // Heights from -0.48 to 0.48 with the default fractions put topFrom near 0.096 and legsTo near
    // -0.24; layers between them join neither group. The 1e-4 margins keep the outermost layer in
    // its group even at fraction 0. Fractions adding up to more than 1 can put a particle in both.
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
