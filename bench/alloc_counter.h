// Counts heap allocations in the benchmark program (the global operator new
// is replaced in alloc_counter.cpp), so benchmarks can report allocations per
// frame or per step. Use: auto before = AllocationCount(); ...; AllocationCount() - before.
#pragma once

#include <cstdint>

namespace wobble::bench {

std::uint64_t AllocationCount();

}  // namespace wobble::bench
