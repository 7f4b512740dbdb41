#include "engine/settings/file_storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace wobble {

namespace {

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// This process's own temporary name: two games saving into one folder never
// write into each other's half-written file.
std::string TemporaryFor(const std::string& path) { return path + ".tmp-" + std::to_string(static_cast<long long>(::getpid())); }

void SleepMilliseconds(long ms) {
    timespec ts{0, ms * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace

FileStorage::~FileStorage() { Release(); }

bool FileStorage::Read(std::string& out) {
    out.clear();
    readError_.clear();
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        // Nothing there, or a file where one of the folders should be (the
        // writes will fail on that and say so): nothing stored yet.
        if (errno == ENOENT || errno == ENOTDIR) return false;
        readError_ = std::strerror(errno);  // no permission on the folder, a loop of links...
        return false;
    }
    // Something that is not a file holds settings that cannot be read; it is
    // left alone, never replaced.
    if (S_ISDIR(st.st_mode)) {
        readError_ = "it is a folder, not a file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        readError_ = "it is not a plain file";
        return false;
    }
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        readError_ = std::strerror(errno);
        return false;
    }
    // Read no further than one byte past the largest document the store
    // accepts: enough for it to see the file is too big and set it aside,
    // without pulling a huge (or endless) file into memory.
    char buf[65536];
    while (out.size() <= kMaxSettingsDocumentBytes) {
        ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR) continue;
            readError_ = std::strerror(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (out.size() > kMaxSettingsDocumentBytes + 1) out.resize(kMaxSettingsDocumentBytes + 1);
    return true;
}

bool FileStorage::MakeFolder() {
    std::error_code ec;
    std::string folder = DirectoryOf(path_);
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) {
        lastWriteError_ = "the folder " + folder + " cannot be created";
        return false;
    }
    return true;
}

Storage::Hold FileStorage::Acquire() {
    if (lockFd_ >= 0) return Hold::Held;
    if (!MakeFolder()) return Hold::Refused;
    const std::string folder = DirectoryOf(path_);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened cannot be locked either; the write
    // that follows finds out whether it can be saved into at all.
    if (fd < 0) return Hold::Held;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            // A file system without locks: save unlocked rather than never.
            ::close(fd);
            return Hold::Held;
        }
        // Another game is saving: its turn lasts a few milliseconds.
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        if (waited.count() >= kLockWaitSeconds) {
            ::close(fd);
            lastWriteError_ = "another game saving into " + folder + " has not finished";
            return Hold::Refused;
        }
        SleepMilliseconds(2);
    }
    lockFd_ = fd;
    if (!swept_) SweepStaleTemporaries();
    return Hold::Held;
}

void FileStorage::Release() {
    if (lockFd_ < 0) return;
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
    lockFd_ = -1;
}

void FileStorage::SweepStaleTemporaries() {
    swept_ = true;
    // Under the lock nobody else is between writing a temporary file and
    // renaming it, so one left there is from a game that died mid-save.
    const std::string folder = DirectoryOf(path_);
    const std::string prefix = NameOf(path_) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
        std::remove((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

bool FileStorage::Write(const std::string& data) {
    if (!MakeFolder()) return false;
    std::string tmp = TemporaryFor(path_);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        lastWriteError_ = std::string("the folder refuses new files: ") + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    int writeErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        lastWriteError_ = std::string("writing failed: ") + std::strerror(writeErrno);
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        lastWriteError_ = std::string("the file cannot be replaced: ") + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    lastWriteError_.clear();
    // Make the rename itself durable.
    int dfd = ::open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool FileStorage::SetAside() {
    // Keep every corrupt copy: name it after the moment it was found.
    std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string candidate = aside;
    for (int i = 1; ::access(candidate.c_str(), F_OK) == 0; ++i) candidate = aside + "-" + std::to_string(i);
    if (std::rename(path_.c_str(), candidate.c_str()) != 0) return false;
    asidePath_ = candidate;
    return true;
}

}  // namespace wobble
