/*
 * Reports a broken invariant and ends the process; the flush comes first because abort need not
 * flush streams.
 */
#include "engine/core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace wobble {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "wobble: %s:%d: invariant broken: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace wobble
