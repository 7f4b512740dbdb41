// WOBBLE_ASSERT(condition, message): a promise the code makes to itself (a
// solver's state finite after a step, an index in range). Checked in Debug,
// sanitizer and fuzz builds (CMake sets WOBBLE_ASSERTS=1 there), where a broken
// one prints the file, the line, the condition and the message to standard
// error and aborts; in other builds the condition is not evaluated at all.
// Never for outside input: level data, finger scripts and the settings file
// get an error that names the file and the place.
//
//   WOBBLE_ASSERT(i >= 0 && i < particleCount(), "a solver particle index out of range");
#pragma once

namespace wobble {

[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace wobble

#if defined(WOBBLE_ASSERTS) && WOBBLE_ASSERTS
#define WOBBLE_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::wobble::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
// Unevaluated: costs nothing and still has to compile.
#define WOBBLE_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
