// The soft-body solver's four lanes in WebAssembly SIMD (simd128), for the
// web page's SIMD build. Only that build links softbody_lanes_wasm.cpp,
// compiled with the wasm SIMD instructions; the solver asks for these lanes
// when it picks its path, and a page built without them (for browsers that
// have no wasm SIMD) runs the plain scalar reference instead.
//
//   if (const WasmSimdLanes* lanes = LinkedWasmSimdLanes()) lanes->SolveGroups(...);
#pragma once

#include "engine/softbody/softbody_kernels.h"

namespace wobble::softbody_kernels {

// The hot loops of softbody_kernels.h, each giving the scalar reference's bits.
struct WasmSimdLanes {
    void (*SolveGroups)(ClusterGroup* groups, int count, ClusterSlot* slots, float* q, float alpha, ShapePass pass);
    void (*SolveMembers)(MemberCluster* clusters, int count, const MemberArrays& m, float* q, float alpha, ShapePass pass);
    float (*VolumeFaces)(const FaceBlock* blocks, int count, const float* q, const float* origin, float* corners);
};

// The SIMD build's lanes; null in a build that did not link them.
const WasmSimdLanes* LinkedWasmSimdLanes();

}  // namespace wobble::softbody_kernels
