// Storage in one file: written to a temporary file, flushed to the disk, then
// renamed over the old one, so a crash mid-write never leaves a torn file.
// The folder is created at the first write (and again at every retry), so a
// folder that cannot be made yet only fails the writes, never the game.
#pragma once

#include <string>

#include "engine/settings/storage.h"

namespace wobble {

class FileStorage : public Storage {
public:
    explicit FileStorage(std::string path) : path_(std::move(path)) {}

    bool Read(std::string& out) override;
    bool Write(const std::string& data) override;
    void SetAside() override;
    std::string Describe() const override { return path_; }
    std::string LastWriteError() const override { return lastWriteError_; }

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string lastWriteError_;
};

}  // namespace wobble
