// libFuzzer target: a finger script parsed, played and recorded (fuzz_entries.h).
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wobble::fuzz::FingerScriptInput(data, size);
    return 0;
}
