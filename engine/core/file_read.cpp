/*
 * Reads a file in pieces of 64 KB and checks the running total after each, so the limit holds by
 * what was actually read, not by a reported size.
 */
#include "engine/core/file_read.h"

#include <filesystem>
#include <fstream>

namespace wobble {

namespace {

std::string Size(std::size_t bytes) {
    constexpr std::size_t kMb = std::size_t{1} << 20;
    // 4194304 gives "4 MB", while 4194305 is not a whole multiple and gives "4194305 bytes".
    if (bytes % kMb == 0) return std::to_string(bytes / kMb) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadFileAtMost(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why) {
    out.clear();
    std::error_code ec;
    std::ifstream in;
    // The error_code overload reports failure as false instead of throwing, so a missing path or a
    // directory leaves the stream closed.
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open() || !in) {
        why = "cannot be opened";
        return false;
    }
    char buf[65536];
    // The last, short piece makes read fail but still leaves a count: 70000 bytes arrive as 65536,
    // then 4464, then 0, which ends the loop.
    while (in.read(buf, sizeof(buf)) || in.gcount() > 0) {
        out.append(buf, static_cast<std::size_t>(in.gcount()));
        if (out.size() > maxBytes) {
            out.clear();
            why = "is larger than " + Size(maxBytes);
            return false;
        }
    }
    return true;
}

}  // namespace wobble
