/*
 * Passes each run request to a forked helper process over one pipe and takes the measurements back
 * over a second. A request is three string lists (arguments, environment, error file) and the
 * answer is the raw bytes of one ProgramRun. Each request waits for its answer before the next is
 * sent, which keeps the two pipes in step. Without a helper the same spawning code runs in the
 * calling process.
 */
#include "bench/program_runner.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace wobble::bench {

namespace {

// Both stay -1 until the helper is running and are then set together, so testing gToRunner alone
// is enough.
int gToRunner = -1, gFromRunner = -1;

bool WriteAll(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// A read of 0 bytes means the other side closed its end, and counts as failure like an error does.
bool ReadAll(int fd, void* data, std::size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Sends a 32-bit count, then a 32-bit length and the bytes of each string: {"--level", "3"} takes
// 4 + (4 + 7) + (4 + 1) = 20 bytes.
bool WriteStrings(int fd, const std::vector<std::string>& v) {
    std::uint32_t n = static_cast<std::uint32_t>(v.size());
    if (!WriteAll(fd, &n, sizeof(n))) return false;
    for (const std::string& s : v) {
        std::uint32_t len = static_cast<std::uint32_t>(s.size());
        if (!WriteAll(fd, &len, sizeof(len)) || !WriteAll(fd, s.data(), s.size())) return false;
    }
    return true;
}

bool ReadStrings(int fd, std::vector<std::string>& v) {
    std::uint32_t n = 0;
    if (!ReadAll(fd, &n, sizeof(n))) return false;
    v.resize(n);
    for (std::string& s : v) {
        std::uint32_t len = 0;
        if (!ReadAll(fd, &len, sizeof(len))) return false;
        s.resize(len);
        if (len > 0 && !ReadAll(fd, s.data(), len)) return false;
    }
    return true;
}

ProgramRun Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& errorFile) {
    ProgramRun r;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        // putenv keeps the pointer it is given, so `env` must stay alive until execv; only the
        // child's environment changes.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        static const std::string binary = WOBBLE_BINARY;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const char* errors = errorFile.empty() ? "/dev/null" : errorFile.c_str();
        // Exit status 127 makes `ok` false in the parent; _exit avoids flushing stdio buffers
        // inherited from it.
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen(errors, "w", stderr) == nullptr) _exit(127);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    // wait4 gives the usage of this one child, not a total over all children so far.
    if (wait4(pid, &status, 0, &ru) != pid) return r;
    auto t1 = std::chrono::steady_clock::now();
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.wallMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    r.cpuMs = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
              static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-3;
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200 MB.
    r.peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    return r;
}

}  // namespace

void StartProgramRunner() {
    if (gToRunner >= 0) return;
    int requests[2], answers[2];
    if (pipe(requests) != 0) return;
    if (pipe(answers) != 0) {
        close(requests[0]);
        close(requests[1]);
        return;
    }
    pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        // The helper: one run per request until the benchmark program ends.
        close(requests[1]);
        close(answers[0]);
        for (;;) {
            std::vector<std::string> args, env, errorFile;
            // Reading fails once the parent's write end is gone, which ends the helper; this needs
            // the helper's own copy of that end closed, as above.
            if (!ReadStrings(requests[0], args) || !ReadStrings(requests[0], env) || !ReadStrings(requests[0], errorFile)) _exit(0);
            ProgramRun r = Spawn(args, env, errorFile.empty() ? std::string() : errorFile[0]);
            // Raw bytes suffice because both processes run the same binary and ProgramRun holds no
            // pointers.
            if (!WriteAll(answers[1], &r, sizeof(r))) _exit(0);
        }
    }
    close(requests[0]);
    close(answers[1]);
    gToRunner = requests[1];
    gFromRunner = answers[0];
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& errorFile) {
    if (gToRunner < 0) return Spawn(args, env, errorFile);  // no helper: the peak may be overstated
    ProgramRun r;
    // The three lists must go out in the order the helper reads them.
    if (!WriteStrings(gToRunner, args) || !WriteStrings(gToRunner, env) || !WriteStrings(gToRunner, {errorFile}) ||
        !ReadAll(gFromRunner, &r, sizeof(r))) {
        // A fresh result, since `r` may be partly overwritten by a broken read.
        return ProgramRun{};
    }
    return r;
}

}  // namespace wobble::bench
