#include "engine/settings/file_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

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

}  // namespace

bool FileStorage::Read(std::string& out) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return false;  // nothing stored yet
    // Something that is not a file (a folder in its place) holds no settings;
    // the writes will fail on it and say so.
    if (!S_ISREG(st.st_mode)) return false;
    std::ifstream in(path_, std::ios::binary);
    out.clear();
    // A file that is there but cannot be read comes back empty, so that the
    // store sets it aside (keeping it) instead of writing over it.
    if (!in) return true;
    // Read no further than one byte past the largest document the store
    // accepts: enough for it to see the file is too big and set it aside,
    // without pulling a huge (or endless) file into memory.
    char buf[65536];
    while (out.size() <= kMaxSettingsDocumentBytes && (in.read(buf, sizeof(buf)) || in.gcount() > 0)) {
        out.append(buf, static_cast<std::size_t>(in.gcount()));
    }
    if (out.size() > kMaxSettingsDocumentBytes + 1) out.resize(kMaxSettingsDocumentBytes + 1);
    return true;
}

bool FileStorage::Write(const std::string& data) {
    std::error_code ec;
    std::string folder = DirectoryOf(path_);
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) {
        lastWriteError_ = "the folder " + folder + " cannot be created";
        return false;
    }
    std::string tmp = path_ + ".tmp";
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

void FileStorage::SetAside() {
    // Keep every corrupt copy: name it after the moment it was found.
    std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string candidate = aside;
    for (int i = 1; ::access(candidate.c_str(), F_OK) == 0; ++i) candidate = aside + "-" + std::to_string(i);
    std::rename(path_.c_str(), candidate.c_str());
}

}  // namespace wobble
