// libFuzzer target: a settings document read, changed, written and read again (fuzz_entries.h).
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wobble::fuzz::Settings(data, size);
    return 0;
}
