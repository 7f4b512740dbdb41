// Which instruction set the soft-body solver's shape matching runs on. The
// program picks the widest the processor has when it first steps a solver
// (AVX2 on x86-64 processors that have it, else four lanes: SSE2 on x86-64,
// wasm SIMD in the web page's SIMD build, plain vector code elsewhere; the
// page's build without SIMD runs the scalar reference); all of them give the
// same numbers, bit for bit, as the plain scalar reference. Tests and benchmarks may pick one:
//
//   SoftBodySimd was = CurrentSoftBodySimd();
//   if (UseSoftBodySimd(SoftBodySimd::Scalar)) { ... }   // false: not on this processor
//   UseSoftBodySimd(was);
#pragma once

namespace wobble {

enum class SoftBodySimd { Scalar, Vector4, Avx2 };

const char* SoftBodySimdName(SoftBodySimd simd);
bool SoftBodySimdAvailable(SoftBodySimd simd);
SoftBodySimd CurrentSoftBodySimd();
// Switches every solver to simd; false (and no change) when this processor lacks it.
bool UseSoftBodySimd(SoftBodySimd simd);

}  // namespace wobble
