// Storage in one file: written to a temporary file of this process's own,
// flushed to the disk, then renamed over the old one, so a crash mid-write
// never leaves a torn file. Games sharing the folder take turns: Acquire holds
// an advisory lock on the folder (flock), so one writer at a time reads,
// merges and replaces the file. The folder is created at the first write (and
// again at every retry), so a folder that cannot be made yet only fails the
// writes, never the game. A file that is there but cannot be read (no
// permission, a folder in its place) is reported through ReadError, not
// taken for an empty one.
#pragma once

#include <string>

#include "engine/settings/storage.h"

namespace wobble {

class FileStorage : public Storage {
public:
    explicit FileStorage(std::string path) : path_(std::move(path)) {}
    ~FileStorage() override;
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;

    bool Read(std::string& out) override;
    std::string ReadError() const override { return readError_; }
    bool Write(const std::string& data) override;
    bool SetAside() override;
    std::string Describe() const override { return path_; }
    std::string LastWriteError() const override { return lastWriteError_; }
    Hold Acquire() override;
    void Release() override;

    const std::string& path() const { return path_; }
    // Where the latest SetAside moved the file (empty before one worked).
    const std::string& asidePath() const { return asidePath_; }

    // How long Acquire waits for another game's save to finish, in seconds.
    static constexpr double kLockWaitSeconds = 1.0;

private:
    bool MakeFolder();
    void SweepStaleTemporaries();

    std::string path_;
    std::string readError_;
    std::string lastWriteError_;
    std::string asidePath_;
    int lockFd_ = -1;  // the folder, flock'ed while held
    bool swept_ = false;
};

}  // namespace wobble
