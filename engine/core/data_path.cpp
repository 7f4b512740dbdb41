#include "engine/core/data_path.h"

#include <filesystem>

namespace wobble {

bool IsSafeDataPath(const std::string& path) {
    if (path.empty() || path.size() > 200 || path.front() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        for (char c : seg) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-' || c == '.';
            if (!ok) return false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

bool LeadsOutOf(const std::string& folder, const std::string& relative) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return false;
    const fs::path target = fs::canonical(fs::path(folder) / relative, ec);
    if (ec) return false;
    const fs::path inside = target.lexically_relative(root);
    return inside.empty() || inside.is_absolute() || *inside.begin() == "..";
}

}  // namespace wobble
