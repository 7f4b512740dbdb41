// Where the benchmarks find the game's data and assets (the source tree's
// data/ and assets/), and the small engine rigs several benchmarks share.
//   auto engine = bench::MakeEngine();  // the game's data, settings in memory
#pragma once

#include <memory>
#include <string>

#include "engine/platform/headless_platform.h"
#include "engine/runtime/engine.h"
#include "engine/settings/storage.h"

namespace wobble::bench {

inline std::string DataDir() { return std::string(WOBBLE_SOURCE_DIR) + "/data"; }
inline std::string DataFile(const std::string& relative) { return DataDir() + "/" + relative; }

// An engine on the game's data with its settings kept in memory; null when
// the data does not load. The platform is headless unless one is given.
inline std::unique_ptr<Engine> MakeEngine(std::unique_ptr<Platform> platform = nullptr) {
    if (!platform) platform = std::make_unique<HeadlessPlatform>();
    auto e = std::make_unique<Engine>(std::move(platform), DataDir());
    LoadError err;
    if (!e->LoadData(err)) return nullptr;
    e->AttachSettings(std::make_unique<SettingsStore>(std::make_unique<MemoryStorage>()));
    return e;
}

}  // namespace wobble::bench
