// libFuzzer target: a scene file loaded as the launch check loads it (fuzz_entries.h).
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wobble::fuzz::SceneLoad(data, size);
    return 0;
}
