// libFuzzer target: a scene file loaded and played for ten frames (fuzz_entries.h).
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wobble::fuzz::ScenePlay(data, size);
    return 0;
}
