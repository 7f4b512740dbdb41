// The soft-body solver's prediction stage: forces and impulses, each substep's
// integration, the depth hold, the velocities from the moves, the speed
// limit and the internal damping at the end of a step.
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_solver_state.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_rotation.h"
#include "engine/softbody/softbody_solver_math.h"

namespace wobble {

using namespace softbody_detail;

namespace {

// Keeps one velocity under the speed limit (one that is not a finite number
// becomes zero) and returns its squared speed afterwards.
float LimitSpeed(float& vx, float& vy, float& vz, float vmax) {
    const float sp2 = vx * vx + vy * vy + vz * vz;
    if (!std::isfinite(sp2)) {
        vx = vy = vz = 0.0f;
        return 0.0f;
    }
    if (sp2 <= vmax * vmax) return sp2;
    const float f = vmax / std::sqrt(sp2);
    vx *= f;
    vy *= f;
    vz *= f;
    return vmax * vmax;
}

}  // namespace


void SoftBodySolver::ApplyForces(float dt, const Quat& toLocal) {
    Vec3 g = toLocal * gravity;
    for (ActorRange& r : s_->ranges) {
        if (!r.active) continue;
        SoftBodyActor& a = *r.actor;
        // Velocity changes from impulses, about the current centre of mass.
        Vec3 dv = toLocal * a.pendingVelocityChange_;
        Vec3 dw = toLocal * a.pendingAngularVelocityChange_;
        bool kick = dv.SqrMagnitude() > 0.0f || dw.SqrMagnitude() > 0.0f;
        Vec3 c{};
        if (kick) {
            float m = 0.0f;
            for (int i = r.begin; i < r.end; ++i) {
                auto s = static_cast<std::size_t>(i);
                c += Vec3{s_->px[s], s_->py[s], s_->pz[s]} * s_->mass[s];
                m += s_->mass[s];
            }
            if (m > 0.0f) c /= m;
        }
        a.pendingVelocityChange_ = {};
        a.pendingAngularVelocityChange_ = {};
        float M[9];
        QuatToColumns(toLocal, M);
        const ParticleForce* forces = externalForces.items_.data();
        for (int i = r.begin; i < r.end; ++i) {
            auto s = static_cast<std::size_t>(i);
            const float im = s_->invMass[s];
            if (im == 0.0f) {
                s_->ax[s] = s_->ay[s] = s_->az[s] = 0.0f;
                s_->vx[s] = s_->vy[s] = s_->vz[s] = 0.0f;
                continue;
            }
            // AddForce takes only finite forces; code that writes the list keeps to them too.
            WOBBLE_ASSERT(std::isfinite(forces[s].x + forces[s].y + forces[s].z), "an external force that is not a finite number");
            const float fx = forces[s].x * im, fy = forces[s].y * im, fz = forces[s].z * im;
            s_->ax[s] = g.x + M[0] * fx + M[3] * fy + M[6] * fz;
            s_->ay[s] = g.y + M[1] * fx + M[4] * fy + M[7] * fz;
            s_->az[s] = g.z + M[2] * fx + M[5] * fy + M[8] * fz;
            if (kick) {
                Vec3 w = dv + Vec3::Cross(dw, Vec3{s_->px[s], s_->py[s], s_->pz[s]} - c);
                s_->vx[s] += w.x;
                s_->vy[s] += w.y;
                s_->vz[s] += w.z;
            }
        }
    }
    (void)dt;
}

void SoftBodySolver::MoveToPredicted(std::size_t s, float scale) {
    const float* q = s_->q.data() + 4 * s;
    s_->vx[s] = (q[0] - s_->px[s]) * scale;
    s_->vy[s] = (q[1] - s_->py[s]) * scale;
    s_->vz[s] = (q[2] - s_->pz[s]) * scale;
    s_->px[s] = q[0];
    s_->py[s] = q[1];
    s_->pz[s] = q[2];
}

void SoftBodySolver::HoldDepth(const ActorRange& r, const Vec3& n, float offset) {
    // The centre of mass's depth is a linear constraint: its projection moves
    // every particle by the same amount along the plane's normal. Pinned
    // particles stay, and the moving ones carry the whole correction:
    // n . (sum m q) / (sum m) over the moving ones is the depth to correct.
    float* q = s_->q.data();
    const float* im = s_->invMass.data();
    const float* mass = s_->mass.data();
    const F4 zero{};
    F4 sx{}, sy{}, sz{}, sm{};
    int i = r.begin;
    for (; i + 4 <= r.end; i += 4) {
        F4 x, y, z;
        LoadParticles4(q + 4 * i, x, y, z);
        const F4 w = reinterpret_cast<F4>(reinterpret_cast<I4>(Load4(mass + i)) & (Load4(im + i) != zero));
        sx += x * w;
        sy += y * w;
        sz += z * w;
        sm += w;
    }
    float m = Sum4(sm), depth = n.x * Sum4(sx) + n.y * Sum4(sy) + n.z * Sum4(sz);
    for (; i < r.end; ++i) {
        if (im[i] == 0.0f) continue;
        m += mass[i];
        depth += mass[i] * (n.x * q[4 * i] + n.y * q[4 * i + 1] + n.z * q[4 * i + 2]);
    }
    if (!(m > 0.0f)) return;
    const float shift = offset - depth / m;
    if (!std::isfinite(shift)) return;
    const F4 move{n.x * shift, n.y * shift, n.z * shift, 0.0f};
    for (int k = r.begin; k < r.end; ++k) {
        const F4 moved = Load4(q + 4 * k) + move;
        if (im[k] != 0.0f) Store4(q + 4 * k, moved);
    }
}

float SoftBodySolver::Integrate(float h, float vmax, float finishScale) {
    // v += a h; q = x + v h, four particles at a time; the fastest speed bounds
    // how far any particle can get in this substep. With finishScale > 0 the
    // previous substep is finished in the same pass: v = (q - x) * finishScale, x = q.
    const F4 h4 = Splat(h);
    const F4 fin = Splat(finishScale);
    float maxSp2 = 0.0f;
    float* q = s_->q.data();
    for (const ActorRange& r : s_->ranges) {
        if (!r.active) continue;
        int i = r.begin;
        F4 m4{};
        for (; i + 4 <= r.end; i += 4) {
            F4 px = Load4(&s_->px[Idx(i)]), py = Load4(&s_->py[Idx(i)]), pz = Load4(&s_->pz[Idx(i)]);
            F4 vx = Load4(&s_->vx[Idx(i)]), vy = Load4(&s_->vy[Idx(i)]), vz = Load4(&s_->vz[Idx(i)]);
            if (finishScale > 0.0f) {
                F4 qx, qy, qz;
                LoadParticles4(q + 4 * i, qx, qy, qz);
                vx = (qx - px) * fin;
                vy = (qy - py) * fin;
                vz = (qz - pz) * fin;
                px = qx;
                py = qy;
                pz = qz;
                Store4(&s_->px[Idx(i)], px);
                Store4(&s_->py[Idx(i)], py);
                Store4(&s_->pz[Idx(i)], pz);
            }
            vx += Load4(&s_->ax[Idx(i)]) * h4;
            vy += Load4(&s_->ay[Idx(i)]) * h4;
            vz += Load4(&s_->az[Idx(i)]) * h4;
            Store4(&s_->vx[Idx(i)], vx);
            Store4(&s_->vy[Idx(i)], vy);
            Store4(&s_->vz[Idx(i)], vz);
            StoreParticles4(q + 4 * i, px + vx * h4, py + vy * h4, pz + vz * h4);
            m4 = Max4(m4, vx * vx + vy * vy + vz * vz);
        }
        maxSp2 = Max(maxSp2, Max(Max(m4[0], m4[1]), Max(m4[2], m4[3])));
        for (; i < r.end; ++i) {
            auto s = Idx(i);
            if (finishScale > 0.0f) MoveToPredicted(s, finishScale);
            s_->vx[s] += s_->ax[s] * h;
            s_->vy[s] += s_->ay[s] * h;
            s_->vz[s] += s_->az[s] * h;
            q[4 * s] = s_->px[s] + s_->vx[s] * h;
            q[4 * s + 1] = s_->py[s] + s_->vy[s] * h;
            q[4 * s + 2] = s_->pz[s] + s_->vz[s] * h;
            maxSp2 = Max(maxSp2, s_->vx[s] * s_->vx[s] + s_->vy[s] * s_->vy[s] + s_->vz[s] * s_->vz[s]);
        }
    }
    if (!(maxSp2 <= vmax * vmax)) {
        // Rare: some particle is over the speed limit (or not finite). Clamp it.
        maxSp2 = 0.0f;
        for (const ActorRange& r : s_->ranges) {
            if (!r.active) continue;
            for (int i = r.begin; i < r.end; ++i) {
                auto s = Idx(i);
                const float sp2 = LimitSpeed(s_->vx[s], s_->vy[s], s_->vz[s], vmax);
                q[4 * s] = s_->px[s] + s_->vx[s] * h;
                q[4 * s + 1] = s_->py[s] + s_->vy[s] * h;
                q[4 * s + 2] = s_->pz[s] + s_->vz[s] * h;
                maxSp2 = Max(maxSp2, sp2);
            }
        }
    }
    s_->substepReach = std::sqrt(maxSp2) * h;
    return s_->substepReach;
}

void SoftBodySolver::ClampSpeeds(const ActorRange& r, float vmax) {
    const F4 limit2 = Splat(vmax * vmax);
    for (int i = r.begin; i < r.end; i += 4) {
        int n = r.end - i < 4 ? r.end - i : 4;
        bool fine = false;
        if (n == 4) {
            const F4 vx = Load4(&s_->vx[Idx(i)]), vy = Load4(&s_->vy[Idx(i)]), vz = Load4(&s_->vz[Idx(i)]);
            const I4 ok = (vx * vx + vy * vy + vz * vz) <= limit2;
            fine = (ok[0] & ok[1] & ok[2] & ok[3]) != 0;
        }
        if (fine) continue;
        for (int l = 0; l < n; ++l) {
            auto s = Idx(i + l);
            LimitSpeed(s_->vx[s], s_->vy[s], s_->vz[s], vmax);
        }
    }
}

void SoftBodySolver::UpdateVelocities(float scale, float vmax) {
    // v = (q - x) / h, damped and kept under the speed limit (a collider that
    // jumps through a body must not fling it); x = q.
    const F4 k = Splat(scale);
    const F4 limit2 = Splat(vmax * vmax);
    const float* q = s_->q.data();
    auto clampOne = [&](std::size_t s) { LimitSpeed(s_->vx[s], s_->vy[s], s_->vz[s], vmax); };
    for (const ActorRange& r : s_->ranges) {
        if (!r.active) continue;
        int i = r.begin;
        for (; i + 4 <= r.end; i += 4) {
            F4 qx, qy, qz;
            LoadParticles4(q + 4 * i, qx, qy, qz);
            F4 vx = (qx - Load4(&s_->px[Idx(i)])) * k, vy = (qy - Load4(&s_->py[Idx(i)])) * k, vz = (qz - Load4(&s_->pz[Idx(i)])) * k;
            Store4(&s_->vx[Idx(i)], vx);
            Store4(&s_->vy[Idx(i)], vy);
            Store4(&s_->vz[Idx(i)], vz);
            Store4(&s_->px[Idx(i)], qx);
            Store4(&s_->py[Idx(i)], qy);
            Store4(&s_->pz[Idx(i)], qz);
            // Not "> limit": a NaN fails every comparison and must be caught too.
            const I4 ok = (vx * vx + vy * vy + vz * vz) <= limit2;
            if ((ok[0] & ok[1] & ok[2] & ok[3]) == 0) {
                for (int l = 0; l < 4; ++l) clampOne(Idx(i + l));
            }
        }
        for (; i < r.end; ++i) {
            auto s = Idx(i);
            MoveToPredicted(s, scale);
            clampOne(s);
        }
    }
}

void SoftBodySolver::DampInternalMotion(const ActorRange& r, float k) {
    // Rigid motion of the body: centre velocity and the spin that best explains
    // the particle velocities (angular momentum over inertia).
    const float* px = s_->px.data();
    const float* py = s_->py.data();
    const float* pz = s_->pz.data();
    float* vx = s_->vx.data();
    float* vy = s_->vy.data();
    float* vz = s_->vz.data();
    const float* wm = s_->mass.data();
    const int b = r.begin, e = r.end, e4 = b + (e - b) / 4 * 4;
    const float ox = px[b], oy = py[b], oz = pz[b];
    F4 m4{}, cx4{}, cy4{}, cz4{}, vx4{}, vy4{}, vz4{};
    const F4 ox4 = Splat(ox), oy4 = Splat(oy), oz4 = Splat(oz);
    for (int i = b; i < e4; i += 4) {
        F4 w = Load4(wm + i);
        m4 += w;
        cx4 += (Load4(px + i) - ox4) * w;
        cy4 += (Load4(py + i) - oy4) * w;
        cz4 += (Load4(pz + i) - oz4) * w;
        vx4 += Load4(vx + i) * w;
        vy4 += Load4(vy + i) * w;
        vz4 += Load4(vz + i) * w;
    }
    float m = Sum4(m4), sx = Sum4(cx4), sy = Sum4(cy4), sz = Sum4(cz4), svx = Sum4(vx4), svy = Sum4(vy4), svz = Sum4(vz4);
    for (int i = e4; i < e; ++i) {
        float w = wm[i];
        m += w;
        sx += (px[i] - ox) * w;
        sy += (py[i] - oy) * w;
        sz += (pz[i] - oz) * w;
        svx += vx[i] * w;
        svy += vy[i] * w;
        svz += vz[i] * w;
    }
    if (m <= 0.0f) return;
    const float cx = ox + sx / m, cy = oy + sy / m, cz = oz + sz / m;
    const float bvx = svx / m, bvy = svy / m, bvz = svz / m;
    // L = sum w r x v and the inertia tensor, both about the centre.
    const F4 c4x = Splat(cx), c4y = Splat(cy), c4z = Splat(cz);
    F4 lx4{}, ly4{}, lz4{}, ixx4{}, iyy4{}, izz4{}, ixy4{}, ixz4{}, iyz4{};
    for (int i = b; i < e4; i += 4) {
        F4 w = Load4(wm + i);
        F4 rx = Load4(px + i) - c4x, ry = Load4(py + i) - c4y, rz = Load4(pz + i) - c4z;
        F4 ux = Load4(vx + i) * w, uy = Load4(vy + i) * w, uz = Load4(vz + i) * w;
        lx4 += ry * uz - rz * uy;
        ly4 += rz * ux - rx * uz;
        lz4 += rx * uy - ry * ux;
        F4 wx = rx * w, wy = ry * w, wz = rz * w;
        ixx4 += wy * ry + wz * rz;
        iyy4 += wx * rx + wz * rz;
        izz4 += wx * rx + wy * ry;
        ixy4 -= wx * ry;
        ixz4 -= wx * rz;
        iyz4 -= wy * rz;
    }
    float L[3] = {Sum4(lx4), Sum4(ly4), Sum4(lz4)};
    float I[6] = {Sum4(ixx4), Sum4(iyy4), Sum4(izz4), Sum4(ixy4), Sum4(ixz4), Sum4(iyz4)};
    for (int i = e4; i < e; ++i) {
        float w = wm[i];
        float rx = px[i] - cx, ry = py[i] - cy, rz = pz[i] - cz;
        float ux = vx[i] * w, uy = vy[i] * w, uz = vz[i] * w;
        L[0] += ry * uz - rz * uy;
        L[1] += rz * ux - rx * uz;
        L[2] += rx * uy - ry * ux;
        I[0] += w * (ry * ry + rz * rz);
        I[1] += w * (rx * rx + rz * rz);
        I[2] += w * (rx * rx + ry * ry);
        I[3] -= w * rx * ry;
        I[4] -= w * rx * rz;
        I[5] -= w * ry * rz;
    }
    // The centre's own motion adds nothing to L about the centre (sum w r = 0).
    const Vec3 omega = SolveSymmetric3(I, {L[0], L[1], L[2]});
    const F4 k4 = Splat(k), bx = Splat(bvx), by = Splat(bvy), bz = Splat(bvz);
    const F4 wx = Splat(omega.x), wy = Splat(omega.y), wz = Splat(omega.z);
    const float* im = s_->invMass.data();
    for (int i = b; i < e4; i += 4) {
        F4 rx = Load4(px + i) - c4x, ry = Load4(py + i) - c4y, rz = Load4(pz + i) - c4z;
        F4 kk = k4 * reinterpret_cast<F4>(reinterpret_cast<I4>(Splat(1.0f)) & (Load4(im + i) > Splat(0.0f)));
        F4 ux = Load4(vx + i), uy = Load4(vy + i), uz = Load4(vz + i);
        Store4(vx + i, ux + (bx + wy * rz - wz * ry - ux) * kk);
        Store4(vy + i, uy + (by + wz * rx - wx * rz - uy) * kk);
        Store4(vz + i, uz + (bz + wx * ry - wy * rx - uz) * kk);
    }
    for (int i = e4; i < e; ++i) {
        if (im[i] == 0.0f) continue;
        float rx = px[i] - cx, ry = py[i] - cy, rz = pz[i] - cz;
        vx[i] += (bvx + omega.y * rz - omega.z * ry - vx[i]) * k;
        vy[i] += (bvy + omega.z * rx - omega.x * rz - vy[i]) * k;
        vz[i] += (bvz + omega.x * ry - omega.y * rx - vz[i]) * k;
    }
}

}  // namespace wobble
