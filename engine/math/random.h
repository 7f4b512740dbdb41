// Seedable uniform random numbers (PCG32), identical on every compiler and
// standard library, so headless runs and tests repeat bit for bit. The game's
// own draws come from its world's source (World::random()).
#pragma once

#include <cstdint>

namespace wobble {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }

    void Seed(std::uint64_t seed) {
        state_ = 0;
        inc_ = (seed << 1u) | 1u;
        NextU32();
        state_ += seed;
        NextU32();
    }

    std::uint32_t NextU32() {
        std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    // Uniform integer in [min, max); returns min when the range is empty.
    int Range(int min, int max) {
        if (max <= min) return min;
        auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
        // Rejection keeps every value equally likely.
        std::uint32_t limit = static_cast<std::uint32_t>(-span) % span;
        std::uint32_t r;
        do {
            r = NextU32();
        } while (r < limit);
        return static_cast<int>(static_cast<std::int64_t>(min) + (r % span));
    }

    // Uniform float in [min, max], both ends reachable.
    float Range(float min, float max) {
        double u = static_cast<double>(NextU32()) / 4294967295.0;
        return static_cast<float>(min + (static_cast<double>(max) - min) * u);
    }

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

}  // namespace wobble
