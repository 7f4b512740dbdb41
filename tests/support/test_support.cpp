/*
 * Supplies what tests need around the code under test: scratch directories, an engine on a spy
 * platform, runs of the built program and generated scene files. A TempDir owns its directory from
 * constructor to destructor, and its file methods take paths relative to it; WriteScenes writes
 * through them. MakeEngine loads the data before it attaches the settings store.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wobble::testing {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::string base = std::filesystem::temp_directory_path().string();
    // The process id keeps test programs running side by side apart, and the counter keeps
    // directories within one process apart. A leftover under a reused id is cleared next.
    path_ = base + "/wobble-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without a filesystem exception, which would end the
    // program if it left a destructor.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p(File(relative));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string TempDir::Read(const std::string& relative) const {
    std::ifstream in(File(relative), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that cannot be opened reads as an empty string; Exists tells the two apart.
    return ss.str();
}

bool TempDir::Exists(const std::string& relative) const { return std::filesystem::exists(File(relative)); }

TestEngine MakeEngine(const std::string& dataDir, const std::string& settingsJson, int width, int height) {
    TestEngine t;
    auto platform = std::make_unique<SpyPlatform>(width, height);
    t.platform = platform.get();
    t.engine = std::make_unique<Engine>(std::move(platform), dataDir);
    LoadError err;
    EXPECT_TRUE(t.engine->LoadData(err)) << err.ToString();
    auto storage = std::make_unique<SharedMemoryStorage>();
    if (!settingsJson.empty()) storage->inner->Preset(settingsJson);
    // Taken before the move below, which leaves storage null; the test keeps this handle to what
    // the settings store uses.
    t.storage = storage->inner;
    t.engine->AttachSettings(std::make_unique<SettingsStore>(std::move(storage)));
    return t;
}

void ExpectNear(const Vec3& got, const Vec3& want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

ProgramRun RunProgram(const std::string& args, bool withoutDisplay) {
    std::string cmd = std::string(withoutDisplay ? "env -u DISPLAY -u WAYLAND_DISPLAY " : "") + WOBBLE_BINARY + " " + args + " 2>&1";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p) != nullptr) r.output += buf;
    int st = pclose(p);
    // An end by signal has no exit code, so it becomes -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

long long EnvCount(const char* name, long long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    long long n = std::strtoll(text, &end, 10);
    // The whole text must be a positive number: "12" gives 12, while "12x", "0" and "-3" give the
    // fallback.
    return (end != nullptr && *end == '\0' && n > 0) ? n : fallback;
}

void WriteScenes(const TempDir& dir, const std::map<int, std::string>& objectsByScene, int count) {
    std::string list = "{\"scenes\": [";
    for (int i = 0; i < count; ++i) {
        list += (i ? ", " : "") + std::string("{\"name\": \"S") + std::to_string(i) + "\", \"file\": \"scenes/s" +
                std::to_string(i) + ".json\"}";
        auto it = objectsByScene.find(i);
        // The text is pasted in as it stands, so it must be a JSON array; entries numbered count
        // or above are never looked up.
        std::string objects = it != objectsByScene.end() ? it->second : "[]";
        dir.Write("scenes/s" + std::to_string(i) + ".json", "{\"name\": \"S" + std::to_string(i) + "\", \"objects\": " + objects + "}");
    }
    list += "]}";
    dir.Write("scenes.json", list);
}

}  // namespace wobble::testing
