// Every input kept under fuzz/regressions/<target>/ (crashes the fuzzers
// found, and the hostile files of faults mended by hand) goes through its
// target's entry again; an entry aborts when a parser breaks its promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"

namespace wobble {
namespace {

const std::filesystem::path kRegressions = std::filesystem::path(WOBBLE_SOURCE_DIR) / "fuzz" / "regressions";

std::vector<std::filesystem::path> InputsOf(const std::string& target) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(kRegressions / target)) {
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzRegressionsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzRegressionsTest, EveryKeptInputPassesItsTargetAgain) {
    fuzz::Entry entry = fuzz::FindEntry(GetParam());
    ASSERT_NE(entry, nullptr);
    std::vector<std::filesystem::path> files = InputsOf(GetParam());
    // A target whose folder lost its inputs would pass without proving anything.
    ASSERT_FALSE(files.empty()) << (kRegressions / GetParam());
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string bytes = ss.str();
        entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionsTest,
                         ::testing::Values("scene_load", "scene_play", "settings", "finger_script"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace wobble
