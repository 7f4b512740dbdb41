// FNV-1a, 64 bits: a quick hash of bytes, to tell data apart (a file's content
// against what it held before, the world's state between runs); not for
// anything an attacker chooses. Whole, or fed in pieces:
//   std::uint64_t h = Fnv1a64(text);  h = Fnv1a64(more.data(), more.size(), h);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wobble {

constexpr std::uint64_t kFnv1a64Start = 0xcbf29ce484222325ull;

inline std::uint64_t Fnv1a64(const void* data, std::size_t n, std::uint64_t h = kFnv1a64Start) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

inline std::uint64_t Fnv1a64(const std::string& bytes) { return Fnv1a64(bytes.data(), bytes.size()); }

}  // namespace wobble
