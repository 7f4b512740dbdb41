// Storage in one file: written to a temporary file, flushed to the disk, then
// renamed over the old one, so a crash mid-write never leaves a torn file.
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

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace wobble
