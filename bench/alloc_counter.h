// Counts heap allocations in the benchmark program at the C allocator itself
// (malloc, calloc, realloc, the aligned forms and operator new are replaced
// in alloc_counter.cpp), so what a library allocates with plain malloc counts
// as much as what our code allocates with new.
//   auto before = AllocationCount(); ...; AllocationCount() - before;
// ProgramAllocationCount() counts only the allocations our own code asked
// for, leaving out those the GL driver or Bullet make inside their calls.
#pragma once

#include <cstdint>

namespace wobble::bench {

// Every allocation, whoever made it.
std::uint64_t AllocationCount();
// Those made by this program's own code (the standard library's on its behalf included).
std::uint64_t ProgramAllocationCount();
// False when this C library cannot be interposed and only operator new is counted.
bool CountsMalloc();

}  // namespace wobble::bench
