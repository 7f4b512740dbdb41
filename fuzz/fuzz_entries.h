// One input through each of the game's parsers of outside data, for the
// libFuzzer targets beside this file and for the ordinary tests, which replay
// every file under fuzz/regressions/<target>/ through the same functions.
// Each returns for any input at all; where a promise of the parser is broken
// (a refused scene that left objects behind, a settings document the store
// wrote that does not read back, a recorded finger script that does not
// parse, two JSON readers that disagree) it prints what and aborts, so the
// fuzzer keeps the input as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wobble::fuzz {

// A scene file loaded as the launch check loads it (built, never created).
void SceneLoad(const std::uint8_t* data, std::size_t size);
// A scene file loaded as the game loads it, then ten frames played with a finger on the screen.
void ScenePlay(const std::uint8_t* data, std::size_t size);
// A settings document read, changed, written and read again.
void Settings(const std::uint8_t* data, std::size_t size);
// A finger script parsed and played into the headless platform, its touches recorded and parsed again.
void FingerScriptInput(const std::uint8_t* data, std::size_t size);

// The targets by the names of their folders under fuzz/regressions/.
using Entry = void (*)(const std::uint8_t*, std::size_t);
Entry FindEntry(const std::string& target);

}  // namespace wobble::fuzz
