// The four lanes of softbody_lanes.inc built with WebAssembly SIMD: each
// four-float lane is one v128 register, the shuffles of Gather and Scatter
// are i8x16.shuffle and the square root is f32x4.sqrt (IEEE-exact, as the
// scalar one is). wasm SIMD has no fused multiply-add, so the lanes keep the
// scalar reference's bits. Built only into the page's SIMD build, with
// -msimd128 (cmake/web.cmake).
#if !defined(__wasm_simd128__)
#error "softbody_lanes_wasm.cpp is the web page's SIMD build's alone: compile it with -msimd128"
#endif

#include "engine/softbody/softbody_lanes_wasm.h"

#include <wasm_simd128.h>

#include <cstdint>

#include "engine/softbody/softbody_rotation.h"
#include "engine/softbody/softbody_solver_math.h"

namespace wobble {

namespace {
namespace simd128 {
#define WOBBLE_LANES_W 4
#define WOBBLE_LANES_FN inline __attribute__((always_inline))
#define WOBBLE_LANES_ENTRY
#include "engine/softbody/softbody_lanes.inc"
#undef WOBBLE_LANES_W
#undef WOBBLE_LANES_FN
#undef WOBBLE_LANES_ENTRY
}  // namespace simd128
}  // namespace

namespace softbody_kernels {

// Overrides the plain build's empty answer (softbody_kernels.cpp).
const WasmSimdLanes* LinkedWasmSimdLanes() {
    static const WasmSimdLanes lanes{simd128::SolveGroups, simd128::SolveMembers, simd128::VolumeFaces};
    return &lanes;
}

}  // namespace softbody_kernels
}  // namespace wobble
